#include "app/tt_mainform.h"

#include "app/appicon.h"
#include "app/diagnosticlist.h"
#include "app/filedrop.h"
#include "app/help.h"
#include "app/menubarkeys.h"
#include "app/progressdialog.h"
#include "app/recentmenu.h"
#include "core/commanderror.h"
#include "core/dialogs.h"
#include "core/settingsfile.h"
#include "core/shell.h"
#include "document/document.h"
#include "document/recovery.h"
#include "document/recoveryoffer.h"
#include "document/windowtitle.h"
#include "editor/sourceeditor.h"
#include "search/searchcontroller.h"
#include "toolchain/prettyprinter.h"
#include "toolchain/privatefolder.h"
#include "toolchain/programcheck.h"
#include "toolchain/runcommand.h"
#include "toolchain/systemchoice.h"
#include "ui_tt_mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int StripHeight = 24;
constexpr int PanelBorders = 2;  // the raised border of the panel round the splitter, top and bottom
constexpr int UpperPaneHeight = 576;
constexpr int ClientWidth = 745;
constexpr int ClientHeight = 703;

}  // namespace

TTMainForm::TTMainForm(Dialogs& dialogs, Shell& shell, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TTMainForm>()), m_dialogs(dialogs), m_shell(shell)
{
    ui->setupUi(this);
    new MenuBarKeys(*menuBar());
    setUpLayout();
    setUpIcon();
    applyPreferences();

    m_diagnosticModel = std::make_unique<DiagnosticModel>(*ui->editWin);
    m_diagnostics = std::make_unique<DiagnosticList>(*ui->errorListBox, *m_diagnosticModel, *ui->editWin);
    setUpDocument();
    setUpCommands();
    setUpFileRoutes();
    connectActions();
    guarded([this] { FormCreate(); });
    setUpRecovery();
    cleanPrivateLeftovers();  // the working files of IDEs that were killed
    ui->Panel1->setFocus();
}

TTMainForm::~TTMainForm() = default;

// What is under way for the old list goes with it.
void TTMainForm::clearList()
{
    m_run->stopWatching();
    m_check->cancel();
    m_diagnosticModel->clear();
}

// Nothing found or under way for the old program may reach the new one: its
// rows stay, as the list keeps them, but no longer point into the text.
void TTMainForm::textReplaced(Document::Replacement how)
{
    m_run->stopWatching();
    m_diagnosticModel->retire();
    m_check->textReplaced(how);
}

// One dialog for every long piece of work: Open, Save, a long find, the
// pretty printer's wait.
std::unique_ptr<Progress> TTMainForm::progress(const QString& label)
{
    return std::make_unique<ProgressDialog>(this, label);
}

void TTMainForm::setUpDocument()
{
    const auto progress = [this](const QString& label) { return this->progress(label); };
    m_document = std::make_unique<Document>(
        *ui->editWin, m_dialogs,
        Document::Hooks{[this](const QString& title) { setWindowTitle(literalWindowTitle(title)); },
                        [this] { clearList(); }, [this] { ui->editWin->setFocus(); }, progress,
                        [this](Document::Replacement how) { textReplaced(how); }});
    m_search = std::make_unique<SearchController>(*ui->editWin, m_dialogs, this);
    m_search->setProgress(progress);
}

// Run, Pretty, the system choice and the check, on the document and the
// IDE's state, with what they find shown in the list, each in its own rows.
void TTMainForm::setUpCommands()
{
    const Workspace workspace{*m_document, m_state, m_dialogs, m_shell};
    const auto clear = [this] { clearList(); };
    m_run = std::make_unique<RunCommand>(workspace, clear,
                                         [this](const QList<A68gDiagnostic>& d) {
                                             m_diagnosticModel->add(DiagnosticSource::Run, d);
                                         });
    m_pretty = std::make_unique<PrettyPrinter>(
        workspace,
        PrettyPrinter::Hooks{clear, [this](bool busy) { setBusy(busy); },
                             [this](const QList<A68gDiagnostic>& d) {
                                 m_diagnosticModel->replace(DiagnosticSource::Pretty, {d, std::nullopt});
                             },
                             [this](const QString& label) { return progress(label); },
                             [this](const std::function<void()>& rest) { guarded(rest); }});
    m_systemChoice = std::make_unique<SystemChoice>(m_state, m_dialogs);
    m_check = std::make_unique<ProgramCheck>(
        workspace, ProgramCheck::Hooks{
                       [this](const DiagnosticReport& r) { m_diagnosticModel->replace(DiagnosticSource::Check, r); }});
    m_check->setAsYouType(m_preferences.checkAsYouType);
    connect(m_check.get(), &ProgramCheck::runningLong, m_diagnostics.get(), &DiagnosticList::setCheckRunning);
    // A fix is checked at once, whether or not checks run as you type.
    connect(m_diagnostics.get(), &DiagnosticList::fixApplied, m_check.get(), &ProgramCheck::checkProgramClick);
    ui->checkAsYouTypeMenuItem->setChecked(m_preferences.checkAsYouType);
}

SourceEditor* TTMainForm::editWin() const { return ui->editWin; }
QListWidget* TTMainForm::errorListBox() const { return ui->errorListBox; }
QPushButton* TTMainForm::runButton() const { return ui->runButton; }
QPushButton* TTMainForm::newUnitpp() const { return ui->newUnitpp; }
QWidget* TTMainForm::Panel1() const { return ui->Panel1; }

void TTMainForm::setUpLayout()
{
    ui->PairSplitter1->setStretchFactor(0, 0);
    ui->PairSplitter1->setStretchFactor(1, 1);
    const int lowerPane =
        ClientHeight - StripHeight - PanelBorders - ui->PairSplitter1->handleWidth() - UpperPaneHeight;
    ui->PairSplitter1->setSizes({UpperPaneHeight, lowerPane});
    move(330, 116);
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
}

// What the user chose last time among the IDE's own choices; the text size,
// the window's place and size and the split are those of every start.
void TTMainForm::applyPreferences()
{
    m_preferences = readPreferences(preferencesFile());
    ui->algol68HighlightingMenuItem->setChecked(m_preferences.algol68Highlighting);
    ui->editWin->setHighlighting(m_preferences.algol68Highlighting ? SourceEditor::Highlighting::Algol68
                                                                   : SourceEditor::Highlighting::Java);
}

// The ways to a file besides Open: the Recent menu (after Open in the
// File menu) and drops on the window or the editor.
void TTMainForm::setUpFileRoutes()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("recentMenu"));
    ui->MenuItem1->insertMenu(ui->saveMenuItem, menu);
    m_recent = std::make_unique<RecentMenu>(
        *menu, m_dialogs,
        RecentMenu::Hooks{[this](const QString& path) { openFile(path); },
                          [this](const QStringList& files) { rememberRecentFiles(files); }});
    m_recent->setFiles(m_preferences.recentFiles);
    m_document->setFileUsedListener([this](const QString& path) { m_recent->add(path); });

    auto* drop = new FileDrop([this](const QString& path) { openFile(path); }, this);
    drop->watch(this);
    drop->watch(ui->editWin->viewport());
}

// Kept at once, so that the list survives a crash too.
void TTMainForm::rememberRecentFiles(const QStringList& files)
{
    m_preferences.recentFiles = files;
    writePreferences(preferencesFile(), m_preferences);
}

void TTMainForm::setUpIcon()
{
    // Decoding six pictures is a good part of start-up; the window can be
    // painted first.
    QTimer::singleShot(0, this, [this] { setWindowIcon(appIcon()); });
}

// A copy of unsaved changes in the user's state folder; once the window
// shows, the copies of IDEs that ended without saving are offered back.
void TTMainForm::setUpRecovery()
{
    const auto notice = [this](const QString& text) {
        m_diagnosticModel->add(DiagnosticSource::Notice, DiagnosticNote{NoteKind::Problem, text});
    };
    m_document->setRecovery(std::make_unique<Recovery>(*m_document, RecoveryOptions{m_state.IDEDirectory, {}, {}, notice}));
    QTimer::singleShot(0, this, [this] { guarded([this] { offerRecoveredCopies(*m_document, m_dialogs); }); });
}

void TTMainForm::FormCreate()
{
    m_document->ClearEditWin();
    // The selection stays highlighted while the focus is elsewhere: the editor always draws it.
    m_state.A68Compiler.clear();
    m_state.IDEDirectory = QDir::toNativeSeparators(QDir::currentPath());
    m_state.CommandLineArgs.clear();
    if (const std::optional<Settings> settings = readSettingsFile(m_state.IDEDirectory)) {
        m_state.A68Compiler = settings->a68Compiler;
        m_state.InitialUserDir = settings->initialUserDir;
        m_document->setInitialDir(m_state.InitialUserDir);
    }
}

void TTMainForm::guarded(const std::function<void()>& command)
{
    runReported(m_dialogs, command);
}

void TTMainForm::connectActions()
{
    const auto on = [this](QAction* action, void (TTMainForm::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(ui->newProgramMenuItem, &TTMainForm::newFileClickClick);
    on(ui->openMenuItem, &TTMainForm::openMenuItemClick);
    on(ui->saveMenuItem, &TTMainForm::saveMenuItemClick);
    on(ui->saveAsMenuItem, &TTMainForm::saveAsMenuItemClick);
    on(ui->exitMenuItem, &TTMainForm::exitMenuItemClick);
    on(ui->cutMenuItem, &TTMainForm::cutMenuItemClick);
    on(ui->copyMenuItem, &TTMainForm::copyMenuItemClick);
    on(ui->pasteMenuItem, &TTMainForm::pasteMenuItemClick);
    on(ui->undoMenuItem, &TTMainForm::undoMenuItemClick);
    on(ui->selectAllMenu, &TTMainForm::selectAllMenuClick);
    on(ui->findMenuItem, &TTMainForm::findMenuItemClick);
    on(ui->replaceMenuItem, &TTMainForm::replaceMenuItemClick);
    on(ui->biggerTextmenuItem, &TTMainForm::biggerTextmenuItemClick);
    on(ui->smallerTextMenuItem, &TTMainForm::smallerTextMenuItemClick);
    on(ui->setCommandLineArgsClick, &TTMainForm::setCommandLineArgsClickClick);
    on(ui->showCommLineArgsMenu, &TTMainForm::showCommLineArgsMenuClick);
    on(ui->chooseSystemMenuItem, &TTMainForm::chooseSystemMenuItemClick);
    on(ui->ShowChosenInterp, &TTMainForm::ShowChosenInterpClick);
    on(ui->checkProgramMenuItem, &TTMainForm::checkProgramMenuItemClick);
    on(ui->nextDiagnosticMenuItem, &TTMainForm::nextDiagnosticMenuItemClick);
    on(ui->previousDiagnosticMenuItem, &TTMainForm::previousDiagnosticMenuItemClick);
    on(ui->checkAsYouTypeMenuItem, &TTMainForm::checkAsYouTypeMenuItemClick);
    on(ui->applyFixMenuItem, &TTMainForm::applyFixMenuItemClick);
    on(ui->algol68HighlightingMenuItem, &TTMainForm::algol68HighlightingMenuItemClick);
    on(ui->helpMenuItem, &TTMainForm::helpMenuItemClick);
    connect(ui->runButton, &QPushButton::clicked, this, [this] { guarded([this] { runButtonClick(); }); });
    connect(ui->newUnitpp, &QPushButton::clicked, this, [this] { guarded([this] { newUnitppClick(); }); });
    connect(ui->editWin, &SourceEditor::edited, this, &TTMainForm::editWinChange);
}

void TTMainForm::newFileClickClick() { m_document->NewProgram(); }
void TTMainForm::openMenuItemClick() { m_document->Open(); }
void TTMainForm::saveMenuItemClick() { m_document->SaveFile(); }
void TTMainForm::saveAsMenuItemClick() { m_document->SaveFileAs(); }
void TTMainForm::exitMenuItemClick() { close(); }
void TTMainForm::openFile(const QString& path)
{
    guarded([&] { m_document->OpenFile(path); });
}

// The edit commands act on the editor wherever the focus is, and leave it there.
void TTMainForm::cutMenuItemClick() { ui->editWin->cut(); }
void TTMainForm::copyMenuItemClick() { ui->editWin->copy(); }
void TTMainForm::pasteMenuItemClick() { ui->editWin->paste(); }
void TTMainForm::undoMenuItemClick() { ui->editWin->undo(); }
void TTMainForm::selectAllMenuClick() { ui->editWin->selectAll(); }
void TTMainForm::findMenuItemClick() { m_search->findMenuItemClick(); }
void TTMainForm::replaceMenuItemClick() { m_search->replaceMenuItemClick(); }

void TTMainForm::setCommandLineArgsClickClick() { m_run->setCommandLineArgsClickClick(); }
void TTMainForm::showCommLineArgsMenuClick() { m_run->showCommLineArgsMenuClick(); }
void TTMainForm::chooseSystemMenuItemClick()
{
    const QString before = m_state.A68Compiler;
    m_systemChoice->chooseSystemMenuItemClick();
    if (m_state.A68Compiler != before)
        m_check->systemChosen();
}
void TTMainForm::ShowChosenInterpClick() { m_systemChoice->ShowChosenInterpClick(); }
void TTMainForm::checkProgramMenuItemClick() { m_check->checkProgramClick(); }
void TTMainForm::nextDiagnosticMenuItemClick() { m_diagnostics->nextDiagnostic(); }
void TTMainForm::previousDiagnosticMenuItemClick() { m_diagnostics->previousDiagnostic(); }
void TTMainForm::checkAsYouTypeMenuItemClick() { setCheckAsYouType(ui->checkAsYouTypeMenuItem->isChecked()); }
// The fix of the row at hand (the list's, or the caret's); nothing when none.
void TTMainForm::applyFixMenuItemClick() { m_diagnostics->applyFix(m_diagnostics->fixRow()); }
void TTMainForm::helpMenuItemClick() { openHelp(m_state, m_dialogs, m_shell); }
void TTMainForm::runButtonClick() { m_run->runButtonClick(); }
void TTMainForm::newUnitppClick() { m_pretty->newUnitppClick(); }

// The check mark has changed already; the text is restyled at once, and the
// choice kept for the next start.
void TTMainForm::algol68HighlightingMenuItemClick()
{
    m_preferences.algol68Highlighting = ui->algol68HighlightingMenuItem->isChecked();
    ui->editWin->setHighlighting(m_preferences.algol68Highlighting ? SourceEditor::Highlighting::Algol68
                                                                   : SourceEditor::Highlighting::Java);
    writePreferences(preferencesFile(), m_preferences);
}

void TTMainForm::biggerTextmenuItemClick()
{
    if (ui->editWin->fontSize() < SourceEditor::FontMax)
        setFontSize(ui->editWin->fontSize() + 1);
}

void TTMainForm::smallerTextMenuItemClick()
{
    if (ui->editWin->fontSize() > SourceEditor::FontMin)
        setFontSize(ui->editWin->fontSize() - 1);
}

void TTMainForm::setFontSize(int points)
{
    ui->editWin->setFontSize(points);
    ui->editWin->setFocus();
}

// Remembered at once, so that the choice survives a crash too.
void TTMainForm::setCheckAsYouType(bool on)
{
    m_check->setAsYouType(on);
    m_preferences.checkAsYouType = on;
    writePreferences(preferencesFile(), m_preferences);
}

// The commands wait while the pretty printer runs.
void TTMainForm::setBusy(bool busy)
{
    ui->Panel1->setEnabled(!busy);
    menuBar()->setEnabled(!busy);
}

// The editor keeps the modified flag; a change restarts the pause before
// the text is checked by itself.
void TTMainForm::editWinChange() { m_check->textEdited(); }

bool TTMainForm::FormCloseQuery()
{
    bool canClose = false;
    guarded([&] { canClose = m_document->OkToCloseCurrentDoc(); });
    return canClose;
}

void TTMainForm::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery()) {
        // The pretty printer's result would land in a window that is gone.
        m_pretty->cancel();
        m_document->discardRecoveryCopy();
        event->accept();
    } else {
        event->ignore();
    }
}
