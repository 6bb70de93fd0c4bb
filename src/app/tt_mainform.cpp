#include "app/tt_mainform.h"

#include "app/appicon.h"
#include "app/debugcontroller.h"
#include "app/debugviews.h"
#include "app/diagnosticlist.h"
#include "app/filedrop.h"
#include "app/help.h"
#include "app/menubarkeys.h"
#include "app/outputpane.h"
#include "app/paneroom.h"
#include "app/progressdialog.h"
#include "app/recentmenu.h"
#include "core/commanderror.h"
#include "core/dialogs.h"
#include "core/privatefolder.h"
#include "core/settingsfile.h"
#include "core/shell.h"
#include "document/document.h"
#include "document/recovery.h"
#include "document/recoveryoffer.h"
#include "document/windowtitle.h"
#include "editor/breakpoints.h"
#include "editor/completion.h"
#include "editor/sourceeditor.h"
#include "search/searchcontroller.h"
#include "toolchain/a68gversion.h"
#include "toolchain/featuresystem.h"
#include "toolchain/preludeloader.h"
#include "toolchain/prettyprinter.h"
#include "toolchain/programcheck.h"
#include "toolchain/programrun.h"
#include "toolchain/runcommand.h"
#include "toolchain/systemchoice.h"
#include "ui_tt_mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr int StripHeight = 24;
constexpr int PanelBorders = 2;  // the raised border of the panel round the splitter, top and bottom
constexpr int UpperPaneHeight = 576;
constexpr int ClientWidth = 745;
constexpr int ClientHeight = 703;
// How long a word from the Code menu (no declaration, nothing to go back to) stays in the status bar.
constexpr int StatusMessageMs = 5000;
// What the output pane shows at least when it first shows.
constexpr int PaneLines = 8;
// The width the debugger's views get beside the pane when they first show:
// a name, its mode and a REAL's value side by side.
constexpr int DebugViewsWidth = 370;

}  // namespace

TTMainForm::TTMainForm(Dialogs& dialogs, Shell& shell, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TTMainForm>()), m_dialogs(dialogs), m_shell(shell)
{
    ui->setupUi(this);
    m_menuKeys = new MenuBarKeys(*menuBar());
    setUpLayout();
    setUpIcon();
    applyPreferences();

    m_diagnosticModel = std::make_unique<DiagnosticModel>(*ui->editWin);
    m_diagnostics = std::make_unique<DiagnosticList>(*ui->errorListBox, *m_diagnosticModel, *ui->editWin);
    setUpDocument();
    setUpCommands();
    setUpOutputPane();
    setUpDebugger();
    setUpFileRoutes();
    connectActions();
    guarded([this] { FormCreate(); });
    showSystemNote(featureSystem(m_state.A68Compiler));
    setUpRecovery();
    setUpPrelude();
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
    m_programOfThisText = false;
    if (m_debugger)
        m_debugger->textReplaced();
    // The breakpoints kept for the file just opened.
    ui->editWin->breakpoints().setLines(breakpointsOf(m_preferences, m_document->FileNameWithPath()));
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
    connect(m_check.get(), &ProgramCheck::checkStarted, this,
            [this] { showSystemNote(featureSystem(m_state.A68Compiler)); });
    connect(m_check.get(), &ProgramCheck::runningLong, m_diagnostics.get(), &DiagnosticList::setCheckRunning);
    // A fix is checked at once, whether or not checks run as you type.
    connect(m_diagnostics.get(), &DiagnosticList::fixApplied, m_check.get(), &ProgramCheck::checkProgramClick);
    ui->checkAsYouTypeMenuItem->setChecked(m_preferences.checkAsYouType);
}

// The pane shares the list's place under the editor, to its right; hidden
// until a program first runs in it, so the window starts as it always has.
void TTMainForm::setUpOutputPane()
{
    m_outputSplitter = new QSplitter(Qt::Horizontal, ui->PairSplitterSide2);
    m_outputSplitter->setObjectName(QStringLiteral("outputSplitter"));
    m_outputSplitter->setChildrenCollapsible(false);
    m_outputSplitter->setHandleWidth(ui->PairSplitter1->handleWidth());
    // The list's old place in the layout is ours to delete.
    delete ui->side2Layout->replaceWidget(ui->errorListBox, m_outputSplitter);
    m_outputSplitter->addWidget(ui->errorListBox);
    m_paneRoom = new PaneRoom(*ui->PairSplitter1, *m_outputSplitter, m_preferences,
                              [this] { writePreferences(preferencesFile(), m_preferences); }, this);
    m_program = std::make_unique<ProgramRun>();
    connect(m_program.get(), &ProgramRun::ended, this, &TTMainForm::programEnded);
}

// Made when first wanted, not at start-up: a window that never runs a
// program in it never pays for its editor view.
OutputPane& TTMainForm::outputPane()
{
    if (m_outputPane)
        return *m_outputPane;
    // Hidden before it joins the splitter, which then leaves the list its
    // whole width.
    m_outputPane = new OutputPane;
    m_outputPane->hide();
    m_outputSplitter->insertWidget(1, m_outputPane);
    setTabOrder(ui->errorListBox, &m_outputPane->input());
    connect(m_program.get(), &ProgramRun::output, m_outputPane, &OutputPane::output);
    connect(m_program.get(), &ProgramRun::waitingChanged, m_outputPane, &OutputPane::setWaiting);
    // The input goes to whichever runs: the program, or the one debugged.
    connect(m_outputPane, &OutputPane::typed, this, [this](const QByteArray& line) {
        if (m_debugger && m_debugger->isActive())
            m_debugger->send(line);
        else
            m_program->send(line);
    });
    connect(m_outputPane, &OutputPane::inputEnded, m_program.get(), &ProgramRun::endInput);
    connect(m_outputPane, &OutputPane::stopRequested, this, [this] { stopProgramMenuItemClick(); });
    return *m_outputPane;
}

// The breakpoints kept for each file, and F10 given to Step Over while a
// stopped program can step; the debugger itself when first wanted.
void TTMainForm::setUpDebugger()
{
    // Kept for the file at once, so that they survive a crash too.
    connect(&ui->editWin->breakpoints(), &Breakpoints::changed, this, [this] {
        const QString path = m_document->FileNameWithPath();
        if (path.isEmpty())
            return;
        setBreakpointsOf(m_preferences, path, ui->editWin->breakpoints().lines());
        writePreferences(preferencesFile(), m_preferences);
    });
    connect(ui->stepOverMenuItem, &QAction::changed, this,
            [this] { m_menuKeys->setF10Enabled(!ui->stepOverMenuItem->isEnabled()); });
}

// Its views go to the right of the output pane.
DebugController& TTMainForm::debugger()
{
    if (m_debugger)
        return *m_debugger;
    OutputPane& pane = outputPane();
    m_debugViews = new DebugViews;
    m_debugViews->hide();
    m_outputSplitter->addWidget(m_debugViews);
    const DebugController::Actions actions{ui->debugMenuItem,   ui->stepIntoMenuItem,    ui->stepOverMenuItem,
                                           ui->stepOutMenuItem, ui->runToCursorMenuItem, ui->pauseMenuItem};
    m_debugger = std::make_unique<DebugController>(
        *ui->editWin, *m_document, m_state, m_dialogs, pane, *m_diagnosticModel, *m_debugViews, actions,
        DebugController::Hooks{[this] { showDebugViews(); },
                               [this](const QString& text) { statusBar()->showMessage(text, StatusMessageMs); },
                               [this] { updateStop(); }});
    return *m_debugger;
}

// Before a session: the pane, and the views beside it with room under the
// editor for the values.
void TTMainForm::showDebugViews()
{
    m_program->abandon();
    showOutputPane();
    if (m_debugViews->isVisible())
        return;
    m_debugViews->show();
    m_paneRoom->viewsShown(qMax(ClientHeight * 2 / 5, m_outputPane->heightForLines(PaneLines)), DebugViewsWidth);
}

DebugViews& TTMainForm::debugViews()
{
    debugger();
    return *m_debugViews;
}

// Stop ends whichever runs: the program in the pane, or the one debugged.
void TTMainForm::updateStop()
{
    ui->stopProgramMenuItem->setEnabled((m_outputPane && m_outputPane->isRunning()) ||
                                        (m_debugger && m_debugger->isActive()));
}

void TTMainForm::showOutputPane()
{
    outputPane();
    if (m_outputPane->isVisible())
        return;
    m_outputPane->setFontSize(ui->editWin->fontSize());
    m_outputPane->show();
    m_paneRoom->paneShown(qMax(ClientHeight / 3, m_outputPane->heightForLines(PaneLines)));
}

SourceEditor* TTMainForm::editWin() const { return ui->editWin; }
QListWidget* TTMainForm::errorListBox() const { return ui->errorListBox; }
QPushButton* TTMainForm::runButton() const { return ui->runButton; }
QPushButton* TTMainForm::newUnitpp() const { return ui->newUnitpp; }
QWidget* TTMainForm::Panel1() const { return ui->Panel1; }

// The status bar, with the note on the a68g that the IDE's own features
// use, lies under the strip and the panes: they keep their sizes.
void TTMainForm::setUpLayout()
{
    ui->PairSplitter1->setStretchFactor(0, 0);
    ui->PairSplitter1->setStretchFactor(1, 1);
    const int lowerPane =
        ClientHeight - StripHeight - PanelBorders - ui->PairSplitter1->handleWidth() - UpperPaneHeight;
    ui->PairSplitter1->setSizes({UpperPaneHeight, lowerPane});
    m_systemNote = new QLabel(statusBar());
    m_systemNote->setObjectName(QStringLiteral("systemNote"));
    m_systemNote->setAccessibleName(QStringLiteral("Algol 68 system"));
    m_systemNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path is cut, never widens the window.
    m_systemNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(m_systemNote, 1);
    move(330, 116);
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

// Said when the window starts and again when what it says changes: a
// system chosen, an a68g put on the PATH or taken away meanwhile.
void TTMainForm::showSystemNote(const FeatureSystem& system)
{
    // The help's prelude is that system's too.
    if (m_prelude && system.path != m_preludeSystem) {
        m_preludeSystem = system.path;
        m_prelude->load(system.path);
    }
    // The version as read once for that a68g (the prelude's loader reads
    // it beside the window, and the note is said again once it has).
    const std::optional<A68gVersion> version = system.found() ? knownA68gVersion(system.path) : std::nullopt;
    const QString text = featureSystemNote(system, version ? version->number : QString());
    if (m_systemNote->text() == text)
        return;
    m_systemNote->setText(text);
    m_systemNote->setToolTip(text);
    m_systemNote->setAccessibleDescription(text);
}

// What the user chose last time among the IDE's own choices; the text size,
// the window's place and size and the split are those of every start.
void TTMainForm::applyPreferences()
{
    m_preferences = readPreferences(preferencesFile());
    ui->algol68HighlightingMenuItem->setChecked(m_preferences.algol68Highlighting);
    ui->completeAsYouTypeMenuItem->setChecked(m_preferences.completeAsYouType);
    ui->editWin->completion().setAsYouType(m_preferences.completeAsYouType);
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
    m_document->setFileUsedListener([this](const QString& path) {
        m_recent->add(path);
        // Where the breakpoints are now, under the name saved to (an open
        // has none yet: they come with the text, textReplaced()).
        const QList<int> lines = ui->editWin->breakpoints().lines();
        if (!lines.isEmpty() && breakpointsOf(m_preferences, path) != lines) {
            setBreakpointsOf(m_preferences, path, lines);
            writePreferences(preferencesFile(), m_preferences);
        }
    });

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

// The help offers the prelude of the a68g the features use (showSystemNote
// follows it from then on); the window is painted before a68g is asked
// which it is.
void TTMainForm::setUpPrelude()
{
    m_prelude = std::make_unique<PreludeLoader>();
    connect(m_prelude.get(), &PreludeLoader::loaded, this,
            [this] { showSystemNote(featureSystem(m_state.A68Compiler)); });
    m_preludeSystem = featureSystem(m_state.A68Compiler).path;
    QTimer::singleShot(0, this, [this, atStart = m_preludeSystem] { m_prelude->load(atStart); });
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
    on(ui->runInOutputPaneMenuItem, &TTMainForm::runInOutputPaneMenuItemClick);
    on(ui->stopProgramMenuItem, &TTMainForm::stopProgramMenuItemClick);
    on(ui->debugMenuItem, &TTMainForm::debugMenuItemClick);
    on(ui->stepIntoMenuItem, &TTMainForm::stepIntoMenuItemClick);
    on(ui->stepOverMenuItem, &TTMainForm::stepOverMenuItemClick);
    on(ui->stepOutMenuItem, &TTMainForm::stepOutMenuItemClick);
    on(ui->runToCursorMenuItem, &TTMainForm::runToCursorMenuItemClick);
    on(ui->pauseMenuItem, &TTMainForm::pauseMenuItemClick);
    on(ui->toggleBreakpointMenuItem, &TTMainForm::toggleBreakpointMenuItemClick);
    on(ui->completeMenuItem, &TTMainForm::completeMenuItemClick);
    on(ui->completeAsYouTypeMenuItem, &TTMainForm::completeAsYouTypeMenuItemClick);
    on(ui->showInfoMenuItem, &TTMainForm::showInfoMenuItemClick);
    on(ui->gotoDeclarationMenuItem, &TTMainForm::gotoDeclarationMenuItemClick);
    on(ui->goBackMenuItem, &TTMainForm::goBackMenuItemClick);
    connect(&ui->editWin->completion(), &Completion::message, this,
            [this](const QString& text) { statusBar()->showMessage(text, StatusMessageMs); });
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
    if (m_state.A68Compiler != before) {
        showSystemNote(featureSystem(m_state.A68Compiler));
        m_check->systemChosen();
    }
}
void TTMainForm::ShowChosenInterpClick() { m_systemChoice->ShowChosenInterpClick(); }
void TTMainForm::checkProgramMenuItemClick()
{
    showSystemNote(featureSystem(m_state.A68Compiler));
    m_check->checkProgramClick();
}
void TTMainForm::nextDiagnosticMenuItemClick() { m_diagnostics->nextDiagnostic(); }
void TTMainForm::previousDiagnosticMenuItemClick() { m_diagnostics->previousDiagnostic(); }
void TTMainForm::checkAsYouTypeMenuItemClick() { setCheckAsYouType(ui->checkAsYouTypeMenuItem->isChecked()); }
// The text as it is, saved or not, runs beside the code; the document, its
// file and the list's other rows stay as they are.
void TTMainForm::runInOutputPaneMenuItemClick()
{
    const FeatureSystem system = featureSystem(m_state.A68Compiler);
    showSystemNote(system);
    if (!system.found()) {
        m_dialogs.ShowMessage(QLatin1String(NoA68gMsg));
        return;
    }
    if (m_debugger)
        m_debugger->abandon();
    showOutputPane();
    m_diagnosticModel->replace(DiagnosticSource::Program, {});
    const QString path = m_document->FileNameWithPath();
    const ProgramRun::Refusal refusal =
        m_program->start(system.path, m_document->text().toByteArray(), path, m_state.CommandLineArgs);
    if (refusal != ProgramRun::Refusal::None) {
        m_outputPane->refuse(ProgramRun::refusalText(refusal, system.path));
        return;
    }
    m_programOfThisText = true;
    const QString name = ProgramRun::programTitle(path);
    const QString arguments = m_state.CommandLineArgs.trimmed().isEmpty()
                                  ? QString()
                                  : QStringLiteral(" with the arguments ") + m_state.CommandLineArgs;
    m_outputPane->begin(QStringLiteral("[Running ") + name + arguments + QStringLiteral("]"));
    for (const QString& note : m_program->notes())
        m_outputPane->view().note(note);
    updateStop();
    m_outputPane->input().setFocus();
}

void TTMainForm::stopProgramMenuItemClick()
{
    m_program->stop();
    if (m_debugger)
        m_debugger->stop();
}
void TTMainForm::debugMenuItemClick()
{
    showSystemNote(featureSystem(m_state.A68Compiler));
    debugger().debug();
}
void TTMainForm::stepIntoMenuItemClick() { debugger().stepInto(); }
void TTMainForm::stepOverMenuItemClick() { debugger().stepOver(); }
void TTMainForm::stepOutMenuItemClick() { debugger().stepOut(); }
void TTMainForm::runToCursorMenuItemClick() { debugger().runToCursor(); }
void TTMainForm::pauseMenuItemClick() { debugger().pause(); }
// The editor's own: no session needed.
void TTMainForm::toggleBreakpointMenuItemClick()
{
    int line = 0, index = 0;
    ui->editWin->getCursorPosition(&line, &index);
    ui->editWin->breakpoints().toggle(line);
}

// What the program stopped on joins the list, unless the editor holds
// another program by now.
void TTMainForm::programEnded(const ProgramEnd& end)
{
    m_outputPane->end(end);
    updateStop();
    if (m_programOfThisText && !end.diagnostics.isEmpty())
        m_diagnosticModel->replace(DiagnosticSource::Program, {end.diagnostics, std::nullopt});
}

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
    if (m_outputPane)
        m_outputPane->setFontSize(points);
    ui->editWin->setFocus();
}

void TTMainForm::completeMenuItemClick() { ui->editWin->completion().complete(); }
void TTMainForm::showInfoMenuItemClick() { ui->editWin->completion().showInfo(); }
void TTMainForm::gotoDeclarationMenuItemClick() { ui->editWin->completion().gotoDeclaration(); }
void TTMainForm::goBackMenuItemClick() { ui->editWin->completion().goBack(); }

void TTMainForm::completeAsYouTypeMenuItemClick()
{
    const bool on = ui->completeAsYouTypeMenuItem->isChecked();
    ui->editWin->completion().setAsYouType(on);
    m_preferences.completeAsYouType = on;
    writePreferences(preferencesFile(), m_preferences);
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
void TTMainForm::editWinChange()
{
    m_check->textEdited();
    if (m_debugger)
        m_debugger->textEdited();
}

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
        // A program still running in the pane ends with the window.
        m_program->abandon();
        if (m_debugger)
            m_debugger->abandon();
        m_document->discardRecoveryCopy();
        event->accept();
    } else {
        event->ignore();
    }
}
