// The main window: the form, and the switchboard between its controls, the
// document, the search, the toolchain commands and the two interfaces
// (Dialogs, Shell). Each handler carries the name of its control and event
// and hands the work to the piece that does it.
#pragma once

#include "core/idestate.h"
#include "core/preferences.h"
#include "document/document.h"

#include <QMainWindow>
#include <functional>
#include <memory>

namespace Ui {
class TTMainForm;
}

class DebugController;
class DebugViews;
class Dialogs;
class DiagnosticList;
struct FeatureSystem;
class MenuBarKeys;
class OutputPane;
class PaneRoom;
class ProgramRun;
struct ProgramEnd;
class QSplitter;
class DiagnosticModel;
class Document;
class PreludeLoader;
class PrettyPrinter;
class Progress;
class RecentMenu;
class ProgramCheck;
class RunCommand;
class SearchController;
class Shell;
class SourceEditor;
class SystemChoice;
class QLabel;
class QListWidget;
class QPushButton;

class TTMainForm : public QMainWindow {
    Q_OBJECT

public:
    TTMainForm(Dialogs& dialogs, Shell& shell, QWidget* parent = nullptr);
    ~TTMainForm() override;

    SourceEditor* editWin() const;
    QListWidget* errorListBox() const;
    QPushButton* runButton() const;
    QPushButton* newUnitpp() const;
    QWidget* Panel1() const;
    Document& document() const { return *m_document; }
    IdeState& state() { return m_state; }
    SearchController& search() const { return *m_search; }
    DiagnosticList& diagnostics() const { return *m_diagnostics; }
    DiagnosticModel& diagnosticModel() const { return *m_diagnosticModel; }
    ProgramCheck& check() const { return *m_check; }
    PrettyPrinter& pretty() const { return *m_pretty; }
    // The pane and the debugger are made when first wanted.
    OutputPane& outputPane();
    ProgramRun& program() const { return *m_program; }
    DebugController& debugger();
    DebugViews& debugViews();

    // Runs a command; a failure is reported in the error box, whose Abort
    // ends the program.
    void guarded(const std::function<void()>& command);

    // File
    void newFileClickClick();
    void openMenuItemClick();
    void saveMenuItemClick();
    void saveAsMenuItemClick();
    void exitMenuItemClick();
    // A file named outside the Open dialog (the command line, a drop, the
    // Recent menu), opened as Open opens the chosen one.
    void openFile(const QString& path);
    // Edit
    void cutMenuItemClick();
    void copyMenuItemClick();
    void pasteMenuItemClick();
    void undoMenuItemClick();
    void selectAllMenuClick();
    void findMenuItemClick();
    void replaceMenuItemClick();
    // Tools
    void setCommandLineArgsClickClick();
    void showCommLineArgsMenuClick();
    void biggerTextmenuItemClick();
    void smallerTextMenuItemClick();
    void chooseSystemMenuItemClick();
    void ShowChosenInterpClick();
    void algol68HighlightingMenuItemClick();
    void checkProgramMenuItemClick();
    void nextDiagnosticMenuItemClick();
    void previousDiagnosticMenuItemClick();
    void checkAsYouTypeMenuItemClick();
    // Run
    void runInOutputPaneMenuItemClick();
    void stopProgramMenuItemClick();
    void debugMenuItemClick();
    void stepIntoMenuItemClick();
    void stepOverMenuItemClick();
    void stepOutMenuItemClick();
    void runToCursorMenuItemClick();
    void pauseMenuItemClick();
    void toggleBreakpointMenuItemClick();
    // Code
    void completeMenuItemClick();
    void completeAsYouTypeMenuItemClick();
    void showInfoMenuItemClick();
    void gotoDeclarationMenuItemClick();
    void goBackMenuItemClick();
    void applyFixMenuItemClick();
    // Help
    void helpMenuItemClick();
    // The button strip
    void runButtonClick();
    void newUnitppClick();

    void editWinChange();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void connectActions();
    bool FormCloseQuery();
    void setUpLayout();
    void showSystemNote(const FeatureSystem& system);
    void setUpIcon();
    void setUpRecovery();
    void setUpPrelude();
    void setUpDocument();
    void setUpCommands();
    void setUpOutputPane();
    void setUpDebugger();
    void updateStop();
    void showOutputPane();
    void showDebugViews();
    void programEnded(const ProgramEnd& end);
    void clearList();
    void textReplaced(Document::Replacement how);
    void setBusy(bool busy);
    std::unique_ptr<Progress> progress(const QString& label);
    void applyPreferences();
    void setFontSize(int points);
    void setCheckAsYouType(bool on);
    void setUpFileRoutes();
    void rememberRecentFiles(const QStringList& files);

    std::unique_ptr<Ui::TTMainForm> ui;
    Dialogs& m_dialogs;
    Shell& m_shell;
    IdeState m_state;
    Preferences m_preferences;
    std::unique_ptr<DiagnosticModel> m_diagnosticModel;
    std::unique_ptr<DiagnosticList> m_diagnostics;
    std::unique_ptr<Document> m_document;
    std::unique_ptr<SearchController> m_search;
    std::unique_ptr<RunCommand> m_run;
    std::unique_ptr<PrettyPrinter> m_pretty;
    std::unique_ptr<SystemChoice> m_systemChoice;
    std::unique_ptr<RecentMenu> m_recent;
    std::unique_ptr<ProgramCheck> m_check;
    std::unique_ptr<ProgramRun> m_program;
    std::unique_ptr<PreludeLoader> m_prelude;
    QString m_preludeSystem;  // the a68g whose prelude was last asked for
    OutputPane* m_outputPane = nullptr;     // a child, beside the list
    DebugViews* m_debugViews = nullptr;     // a child, beside the pane
    std::unique_ptr<DebugController> m_debugger;
    MenuBarKeys* m_menuKeys = nullptr;      // a child of the menu bar
    QLabel* m_systemNote = nullptr;         // in the status bar
    QSplitter* m_outputSplitter = nullptr;  // the list and the pane
    PaneRoom* m_paneRoom = nullptr;         // a child: their room under the editor
    // The program running in the pane runs the text the editor holds: no
    // New or Open since it started.
    bool m_programOfThisText = false;
};
