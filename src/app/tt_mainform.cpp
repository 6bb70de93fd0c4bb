#include "app/tt_mainform.h"

#include "app/appicon.h"
#include "app/commanderror.h"
#include "app/progressdialog.h"
#include "app/dialogs.h"
#include "app/settingsfile.h"
#include "app/sourceeditor.h"
#include "document/document.h"
#include "search/searchcontroller.h"
#include "toolchain/shell.h"
#include "toolchain/toolchain.h"
#include "ui_tt_mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QListWidget>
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
    ui->PairSplitter1->setStretchFactor(0, 0);
    ui->PairSplitter1->setStretchFactor(1, 1);
    const int lowerPane =
        ClientHeight - StripHeight - PanelBorders - ui->PairSplitter1->handleWidth() - UpperPaneHeight;
    ui->PairSplitter1->setSizes({UpperPaneHeight, lowerPane});
    move(330, 116);
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    setUpIcon();

    m_document = std::make_unique<Document>(
        *ui->editWin, m_dialogs,
        Document::Hooks{[this](const QString& title) { setWindowTitle(title); },
                        [this] { ui->errorListBox->clear(); },
                        [this] { ui->editWin->setFocus(); },
                        [this](const QString& label) { return std::make_unique<ProgressDialog>(this, label); }});
    m_search = std::make_unique<SearchController>(*ui->editWin, m_dialogs, this);
    m_toolchain = std::make_unique<Toolchain>(*m_document, *ui->editWin, m_state, m_dialogs, m_shell,
                                              Toolchain::Hooks{[this] { ui->errorListBox->clear(); },
                                                               [this](bool busy) {
                                                                   ui->Panel1->setEnabled(!busy);
                                                                   menuBar()->setEnabled(!busy);
                                                               }},
                                              this);
    connectActions();
    guarded([this] { FormCreate(); });
    ui->Panel1->setFocus();
}

TTMainForm::~TTMainForm() = default;

SourceEditor* TTMainForm::editWin() const { return ui->editWin; }
QListWidget* TTMainForm::errorListBox() const { return ui->errorListBox; }
QPushButton* TTMainForm::runButton() const { return ui->runButton; }
QPushButton* TTMainForm::newUnitpp() const { return ui->newUnitpp; }
QWidget* TTMainForm::Panel1() const { return ui->Panel1; }

void TTMainForm::setUpIcon()
{
    // Decoding six pictures is a good part of start-up; the window can be
    // painted first.
    QTimer::singleShot(0, this, [this] { setWindowIcon(appIcon()); });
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
    const auto on = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, [this, handler] { guarded([handler] { handler(); }); });
    };
    on(ui->newProgramMenuItem, [this] { newFileClickClick(); });
    on(ui->openMenuItem, [this] { openMenuItemClick(); });
    on(ui->saveMenuItem, [this] { saveMenuItemClick(); });
    on(ui->saveAsMenuItem, [this] { saveAsMenuItemClick(); });
    on(ui->exitMenuItem, [this] { exitMenuItemClick(); });
    on(ui->cutMenuItem, [this] { cutMenuItemClick(); });
    on(ui->copyMenuItem, [this] { copyMenuItemClick(); });
    on(ui->pasteMenuItem, [this] { pasteMenuItemClick(); });
    on(ui->undoMenuItem, [this] { undoMenuItemClick(); });
    on(ui->selectAllMenu, [this] { selectAllMenuClick(); });
    on(ui->findMenuItem, [this] { m_search->findMenuItemClick(); });
    on(ui->replaceMenuItem, [this] { m_search->replaceMenuItemClick(); });
    on(ui->biggerTextmenuItem, [this] { biggerTextmenuItemClick(); });
    on(ui->smallerTextMenuItem, [this] { smallerTextMenuItemClick(); });
    on(ui->setCommandLineArgsClick, [this] { m_toolchain->setCommandLineArgsClickClick(); });
    on(ui->showCommLineArgsMenu, [this] { m_toolchain->showCommLineArgsMenuClick(); });
    on(ui->chooseSystemMenuItem, [this] { m_toolchain->chooseSystemMenuItemClick(); });
    on(ui->ShowChosenInterp, [this] { m_toolchain->ShowChosenInterpClick(); });
    on(ui->helpMenuItem, [this] { m_toolchain->helpMenuItemClick(); });
    connect(ui->runButton, &QPushButton::clicked, this, [this] { guarded([this] { m_toolchain->runButtonClick(); }); });
    connect(ui->newUnitpp, &QPushButton::clicked, this, [this] { guarded([this] { m_toolchain->newUnitppClick(); }); });
    connect(ui->editWin, &SourceEditor::edited, this, &TTMainForm::editWinChange);
}

void TTMainForm::newFileClickClick() { m_document->NewProgram(); }
void TTMainForm::openMenuItemClick() { m_document->Open(); }
void TTMainForm::saveMenuItemClick() { m_document->SaveFile(); }
void TTMainForm::saveAsMenuItemClick() { m_document->SaveFileAs(); }
void TTMainForm::exitMenuItemClick() { close(); }

// The edit commands act on the editor wherever the focus is, and leave it there.
void TTMainForm::cutMenuItemClick() { ui->editWin->cut(); }
void TTMainForm::copyMenuItemClick() { ui->editWin->copy(); }
void TTMainForm::pasteMenuItemClick() { ui->editWin->paste(); }
void TTMainForm::undoMenuItemClick() { ui->editWin->undo(); }
void TTMainForm::selectAllMenuClick() { ui->editWin->selectAll(); }

void TTMainForm::biggerTextmenuItemClick()
{
    if (ui->editWin->fontSize() < SourceEditor::FontMax) {
        ui->editWin->setFontSize(ui->editWin->fontSize() + 1);
        ui->editWin->setFocus();
    }
}

void TTMainForm::smallerTextMenuItemClick()
{
    if (ui->editWin->fontSize() > SourceEditor::FontMin) {
        ui->editWin->setFontSize(ui->editWin->fontSize() - 1);
        ui->editWin->setFocus();
    }
}

// No part of the IDE reacts to single changes; the editor keeps the modified flag.
void TTMainForm::editWinChange() {}

bool TTMainForm::FormCloseQuery()
{
    bool canClose = false;
    guarded([&] { canClose = m_document->OkToCloseCurrentDoc(); });
    return canClose;
}

void TTMainForm::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
