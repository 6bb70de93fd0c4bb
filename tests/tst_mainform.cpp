// The main window: start-up, layout, menus, focus, the edit and view
// commands, the close query and the error box.
#include "asuser.h"
#include "core/settingsfile.h"
#include "idefixture.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <functional>

namespace {

// Keys pressed in a widget as X11 delivers them: the press of a modifier
// key carries that modifier itself; AltGr is the level-3 shift.
using Keys = std::function<void(QWidget*)>;

// Delivers one event with exactly the modifiers the caller gives, so a modifier key can carry its
// own flag and presses and releases can be mixed in whatever order a keyboard would send them.
void send(QWidget* w, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent e(type, key, modifiers, text);
    // sendEvent() runs the handlers before it returns, so the event may live on the stack and its
    // effect can be checked at once.
    QApplication::sendEvent(w, &e);
}

}  // namespace

// A test table can hold a Keys value only as a Qt meta type. The macro specialises a Qt template,
// so it has to stand at global scope, after the unnamed namespace has been closed.
Q_DECLARE_METATYPE(Keys)

class TestMainForm : public QObject {
    Q_OBJECT

private slots:
    void startsEmptyInAnEmptyFolder()
    {
        Ide s;
        s.show();
        QCOMPARE(s.form->windowTitle(), QString("Algol68 : []"));
        QCOMPARE(s.editor().byteLength(), 0);
        QVERIFY(!s.editor().isDocumentModified());
        QCOMPARE(s.form->errorListBox()->count(), 0);
        QVERIFY(s.form->state().A68Compiler.isEmpty());
        // The expected path is turned to the platform's separators first, because the state keeps
        // the folder in that form.
        QCOMPARE(s.form->state().IDEDirectory, QDir::toNativeSeparators(s.path("ide")));
        // The focus starts on the strip with the buttons. The letters typed below go to whichever
        // widget has the focus, so this also settles where they land.
        QVERIFY(s.form->Panel1()->hasFocus());
        QVERIFY(s.dialogs.shown.empty());
        // Typed letters go nowhere until the editor has the focus.
        QTest::keyClicks(QApplication::focusWidget(), "abc");
        QCOMPARE(s.editor().byteLength(), 0);
        // Undo brings back no placeholder text.
        s.action("undoMenuItem")->trigger();
        QCOMPARE(s.editor().byteLength(), 0);
    }

    void readsTheSettingsFileOfItsStartFolder()
    {
        // The first line is the compiler and is expected back without the blanks around it: "
        // /usr/bin/a68g " becomes "/usr/bin/a68g". The second line is the user's folder, and both
        // file dialogs start from it.
        Ide s("  /usr/bin/a68g \n/some/folder\n");
        s.show();
        QCOMPARE(s.form->state().A68Compiler, QString("/usr/bin/a68g"));
        QCOMPARE(s.form->state().InitialUserDir, QString("/some/folder"));
        QCOMPARE(s.form->document().openDialogDir(), QString("/some/folder"));
        QCOMPARE(s.form->document().saveDialogDir(), QString("/some/folder"));
    }

    void unreadableSettingsFileIsReported()
    {
        // Permission bits do not keep root from reading a file, so the error could not be brought
        // about for such a user. The test then ends early and counts as passed.
        if (!asOrdinaryUser())
            return;
        QTemporaryDir dir;
        writeSettingsFile(dir.path(), "x", "y");
        // With only the write bit left the file still exists but cannot be opened for reading,
        // which is a different case from having no settings file at all.
        QFile::setPermissions(dir.filePath("a68.ini"), QFileDevice::WriteOwner);
        const QString old = QDir::currentPath();
        // The settings are looked for in the current folder while the form is being built, so the
        // change of folder has to come before the constructor. The form is made by hand here so
        // that the file is already unreadable by then.
        QDir::setCurrent(dir.path());
        FakeDialogs dialogs;
        auto shell = makePlatformShell();
        TTMainForm form(dialogs, *shell);
        // The old folder is put back before the first check: a failed QCOMPARE returns from the
        // function, and later tests would otherwise run in a folder that has been deleted.
        QDir::setCurrent(old);
        // The count comes first because a failure here returns, so the next line does not index an
        // empty list.
        QCOMPARE(dialogs.texts("ErrorBox").size(), 1);
        QVERIFY(dialogs.texts("ErrorBox")[0].startsWith("Unable to open file"));
    }

    // The title bar shows the file's name as it is, whatever brackets and
    // stars it holds, modified or not.
    void titleShowsAnyFileNameAsItIs_data()
    {
        QTest::addColumn<QString>("name");
        // Qt takes [*] in a window title as the place for its modified mark, and two of them in a
        // row as an escape for one. A name passed on unchanged would lose characters in this row
        // and the next.
        QTest::newRow("[*] inside") << "a[*]b.a68";
        QTest::newRow("two [*] in a row") << "[*][*].a68";
        // The placeholder arises only in the full title: "x[*" followed by the closing bracket
        // gives "[x[*]", which ends in [*]. Escaping the name alone, before the title is put
        // together, would miss it.
        QTest::newRow("ends in [* before the closing bracket") << "x[*";
        // This name holds no placeholder although it looks like one, so nothing may be added to it
        // or taken away.
        QTest::newRow("[**]") << "[**].a68";
    }

    void titleShowsAnyFileNameAsItIs()
    {
        QFETCH(QString, name);
        Ide s;
        s.show();
        s.open(name, "x\n");
        const QString expected = "Algol68 : [" + name + "]";
        // The window handle has the title as the window system gets it, after Qt has dealt with
        // placeholders. The widget's windowTitle() would give back the raw string, with any
        // escapes still in it.
        QCOMPARE(s.form->windowHandle()->title(), expected);
        // Typing sets the modified flag, the state in which Qt would put a star where a
        // placeholder stands, so the title is compared a second time.
        QTest::keyClicks(&s.editor(), "y");
        QVERIFY(s.editor().isDocumentModified());
        QCOMPARE(s.form->windowHandle()->title(), expected);
    }

    void layout()
    {
        Ide s;
        s.show();
        QWidget* panel = s.form->Panel1();
        QCOMPARE(panel->height(), 24);
        QCOMPARE(s.form->runButton()->geometry(), QRect(16, 0, 69, 24));
        QCOMPARE(s.form->newUnitpp()->geometry(), QRect(200, 0, 75, 24));
        QCOMPARE(s.form->runButton()->text(), QString("Run"));
        QCOMPARE(s.form->newUnitpp()->text(), QString("Pretty"));
        QCOMPARE(s.form->centralWidget()->size(), QSize(745, 703));
        // The point lies on the bare strip: Run covers x from 16 up to 85 and Pretty begins at
        // 200, so x = 100 hits neither, and y = 12 is half of the height of 24.
        QCOMPARE(panel->grab().toImage().pixelColor(100, 12), QColor(166, 202, 240));
        auto* splitter = s.form->findChild<QSplitter*>("PairSplitter1");
        QCOMPARE(splitter->handleWidth(), 5);
        QCOMPARE(splitter->sizes().value(0), 576);

        // Wider: the strip and panes widen, the buttons stay. Taller: only the lower pane grows.
        const int lower = splitter->sizes().value(1);
        // The lower pane's height was taken just before this, so the checks below can show that it
        // gets the whole 50 pixels while the upper pane stays at 576.
        s.form->resize(s.form->width() + 100, s.form->height() + 50);
        // The layout may follow the resize only after some events, hence the wait. The strip goes
        // from 745 to 745 + 100 = 845, and once it has, the other sizes can be read directly.
        QTRY_COMPARE(panel->width(), 845);
        QCOMPARE(s.form->runButton()->geometry(), QRect(16, 0, 69, 24));
        QCOMPARE(panel->height(), 24);
        QCOMPARE(splitter->sizes().value(0), 576);
        QCOMPARE(splitter->sizes().value(1), lower + 50);
    }

    // Text size, window size and the split are those of every start, however
    // the last run ended them; a68.ini is not touched either.
    void theWindowStartsTheSameEveryTime()
    {
        Ide s;
        s.show();
        // Two steps take the text from 11 to 13, so a size carried over to the next start would
        // show up in the check for 11 below.
        s.action("biggerTextmenuItem")->trigger();
        s.action("biggerTextmenuItem")->trigger();
        s.form->resize(900, 800);
        s.form->move(10, 20);
        auto* splitter = s.form->findChild<QSplitter*>("PairSplitter1");
        splitter->setSizes({300, 400});
        // The split has to have really moved before the window closes. Otherwise the check for 576
        // after the restart would prove nothing.
        QTRY_COMPARE(splitter->sizes().value(0), 300);
        s.action("exitMenuItem")->trigger();  // a normal end, through the close query
        QVERIFY(!s.form->isVisible());

        // The restart stands for the next run in the same folders, so whatever the first run left
        // on disk is there to be found.
        s.restart();
        s.show();
        QCOMPARE(s.editor().fontSize(), 11);
        QCOMPARE(s.form->centralWidget()->size(), QSize(745, 703));
        QCOMPARE(s.form->pos(), QPoint(330, 116));
        QCOMPARE(s.form->findChild<QSplitter*>("PairSplitter1")->sizes().value(0), 576);
        QVERIFY(!QFile::exists(s.path("ide/a68.ini")));
    }

    // What an older version kept is left unread.
    void keptSizesOfAnOlderVersionAreIgnored()
    {
        Ide s;
        s.show();
        auto* splitter = s.form->findChild<QSplitter*>("PairSplitter1");
        splitter->setSizes({300, 400});
        QTRY_COMPARE(splitter->sizes().value(0), 300);
        QVERIFY(QDir().mkpath(s.configPath("zorvik")));
        QSettings old(s.configPath("zorvik/zorvik.conf"), QSettings::IniFormat);
        old.setValue("editor/fontSize", 15);
        // Geometry and splitter state are taken from the live window, so they are values Qt would
        // accept. If they were read, the split would come back at 300 and the text at 15.
        old.setValue("window/geometry", s.form->saveGeometry());
        old.setValue("window/splitter", splitter->saveState());
        // The file must be on disk before the restart. The status check after it makes sure of
        // that, since the test would also pass with no file there.
        old.sync();
        QCOMPARE(old.status(), QSettings::NoError);
        s.restart();
        s.show();
        QCOMPARE(s.editor().fontSize(), 11);
        QCOMPARE(s.form->findChild<QSplitter*>("PairSplitter1")->sizes().value(0), 576);
    }

    void brokenPreferencesGiveTheDefaultWindow()
    {
        Ide s;
        QVERIFY(QDir().mkpath(s.configPath("zorvik")));
        // Several kinds of damage at once: a stray byte before the first section, a geometry that
        // is none, and a text size of 99, far above the 22 that the menu can reach. None of them
        // may stop the start or leave a trace in the window.
        QVERIFY(writeFile(s.configPath("zorvik/zorvik.conf"), QByteArray("\xff[window]\ngeometry=@ByteArray(junk)\n"
                                                                        "[editor]\nfontSize=99\n")));
        s.restart();
        s.show();
        QCOMPARE(s.editor().fontSize(), 11);
        QCOMPARE(s.form->centralWidget()->size(), QSize(745, 703));
        QCOMPARE(s.form->findChild<QSplitter*>("PairSplitter1")->sizes().value(0), 576);
    }

    // The Java highlighter first; the Algol 68 one once chosen, at once and at
    // every start after, until it is switched off again.
    void algol68HighlightingIsAChoiceThatStays()
    {
        Ide s;
        s.show();
        s.open("prog/x.a68", "BEGIN # c # END\n");
        QAction* item = s.action("algol68HighlightingMenuItem");
        // The item has to be checkable as well as unchecked, because its check mark is how the
        // user sees which highlighter is in use.
        QVERIFY(item->isCheckable() && !item->isChecked());
        QCOMPARE(s.editor().highlighting(), SourceEditor::Highlighting::Java);
        item->trigger();
        QVERIFY(item->isChecked());
        QCOMPARE(s.editor().highlighting(), SourceEditor::Highlighting::Algol68);
        // Changing the highlighter recolours the text but must not edit it. The newline that ended
        // the opened file is not part of what editorText() gives.
        QCOMPARE(s.editorText(), QByteArray("BEGIN # c # END"));

        s.restart();
        // The action is looked up afresh after the restart, as the pointer in item belongs to the
        // form of the run before.
        QVERIFY(s.action("algol68HighlightingMenuItem")->isChecked());
        QCOMPARE(s.editor().highlighting(), SourceEditor::Highlighting::Algol68);
        s.action("algol68HighlightingMenuItem")->trigger();
        QCOMPARE(s.editor().highlighting(), SourceEditor::Highlighting::Java);
        // The second restart shows that switching off is remembered too, and not only switching
        // on.
        s.restart();
        QVERIFY(!s.action("algol68HighlightingMenuItem")->isChecked());
        QCOMPARE(s.editor().highlighting(), SourceEditor::Highlighting::Java);
        QVERIFY(!QFile::exists(s.path("ide/a68.ini")));
    }

    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        // Each row gives the title of the menu, the object name of the item, its caption and its
        // shortcut, where an empty string means no shortcut. Some captions spell the keys out in
        // their own way, as in "Ctrl+x", while the last column has Qt's spelling, "Ctrl+X".
        const struct {
            const char *menu, *item, *caption, *shortcut;
        } rows[] = {
            {"File", "newProgramMenuItem", "New Program...", ""},
            {"File", "openMenuItem", "Open...", ""},
            {"File", "saveMenuItem", "Save", ""},
            {"File", "saveAsMenuItem", "Save As...", ""},
            {"File", "exitMenuItem", "Exit", ""},
            {"Edit", "cutMenuItem", "Cut  Ctrl+x", "Ctrl+X"},
            {"Edit", "copyMenuItem", "Copy  Ctrl+c", "Ctrl+C"},
            {"Edit", "pasteMenuItem", "Paste  Ctrl+v", "Ctrl+V"},
            {"Edit", "findMenuItem", "Find     Ctrl+f...", "Ctrl+F"},
            {"Edit", "replaceMenuItem", "Replace  Ctrl+r", "Ctrl+R"},
            {"Edit", "undoMenuItem", "Undo", ""},
            {"Edit", "selectAllMenu", "Select All", ""},
            {"Tools", "setCommandLineArgsClick", "Set Command-Line Args...", ""},
            {"Tools", "showCommLineArgsMenu", "Show Command-Line Args", ""},
            {"Tools", "biggerTextmenuItem", "Bigger Text", ""},
            {"Tools", "smallerTextMenuItem", "Smaller Text", ""},
            {"Tools", "chooseSystemMenuItem", "Choose Algol68 System", ""},
            {"Tools", "ShowChosenInterp", "Show Chosen System", ""},
            {"Tools", "algol68HighlightingMenuItem", "Algol 68 Highlighting", ""},
            {"Code", "applyFixMenuItem", "Apply Fix", "Ctrl+."},
            {"Help", "helpMenuItem", "Help...", ""},
        };
        // The object name also serves as the name of the test row, so it must stay unique in the
        // table for a failure to be traced to its item.
        for (const auto& r : rows)
            QTest::newRow(r.item) << r.menu << r.item << r.caption << r.shortcut;
    }

    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        Ide s;
        s.show();
        QAction* action = s.action(qPrintable(item));
        // A misspelt or missing object name ends the test here, before the pointer is used.
        QVERIFY(action);
        QTEST(action->text(), "caption");
        QTEST(action->shortcut().toString(), "shortcut");
        QMenu* owner = nullptr;
        // Looks for the menu that holds the action directly. Top-level entries without a menu are
        // passed over, and owner stays null if no menu has the action.
        for (QAction* top : s.form->menuBar()->actions())
            if (top->menu() && top->menu()->actions().contains(action))
                owner = top->menu();
        QVERIFY(owner);
        QCOMPARE(owner->title(), menu);
    }

    // Code, a menu of the IDE's own, comes right after Tools; Help stays last.
    void codeMenuAfterTools()
    {
        Ide s;
        QStringList titles;
        for (QAction* top : s.form->menuBar()->actions())
            if (top->menu())
                titles << top->menu()->title();
        // With File, Edit and Tools in front, Tools has index 2 and Code must have 3. If both were
        // missing this would compare -1 with 0, so it fails then too.
        QCOMPARE(titles.indexOf("Code"), titles.indexOf("Tools") + 1);
        QCOMPARE(titles.first(3), (QStringList{"File", "Edit", "Tools"}));
        QCOMPARE(titles.last(), QString("Help"));
    }

    void tabOrder()
    {
        Ide s;
        s.show();
        s.form->runButton()->setFocus();
        // Each Tab is sent to the widget that should have the focus by then, so the checks follow
        // the chain one link at a time from Run to the error list.
        QTest::keyClick(s.form->runButton(), Qt::Key_Tab);
        QVERIFY(s.form->newUnitpp()->hasFocus());
        QTest::keyClick(s.form->newUnitpp(), Qt::Key_Tab);
        QVERIFY(s.form->errorListBox()->hasFocus());
    }

    void biggerAndSmallerText()
    {
        Ide s;
        s.show();
        // The focus is put on the error list so that the check below can tell that a change of
        // size moves it to the editor.
        s.form->errorListBox()->setFocus();
        s.action("biggerTextmenuItem")->trigger();
        QCOMPARE(s.editor().fontSize(), 12);
        QVERIFY(s.editor().hasFocus());
        // One step has already gone from 11 to 12, and ten more reach 22, the upper limit.
        for (int i = 0; i < 10; ++i)
            s.action("biggerTextmenuItem")->trigger();
        QCOMPARE(s.editor().fontSize(), 22);
        s.form->errorListBox()->setFocus();
        s.action("biggerTextmenuItem")->trigger();  // the twelfth press
        // At the limit the command does nothing at all: the size stays, and the focus is not taken
        // from the error list either.
        QCOMPARE(s.editor().fontSize(), 22);
        QVERIFY(s.form->errorListBox()->hasFocus());
        // Twenty steps are more than needed: fourteen go from 22 down to 8, and the remaining six
        // must leave it there.
        for (int i = 0; i < 20; ++i)
            s.action("smallerTextMenuItem")->trigger();
        QCOMPARE(s.editor().fontSize(), 8);
        // Only the editor's font changes.
        QCOMPARE(s.form->errorListBox()->font(), QApplication::font(s.form->errorListBox()));
    }

    void editCommandsLeaveTheFocusWhereItIs()
    {
        Ide s;
        s.show();
        s.editor().setDocumentText("alpha beta", true);
        // Bytes 6 up to 10 of "alpha beta" are the word "beta", so cutting it leaves "alpha " with
        // its blank.
        s.editor().selectBytes(6, 10);
        QGuiApplication::clipboard()->setText("before");
        // The commands must work on the editor even though another widget has the focus, and they
        // must not move the focus there.
        s.form->errorListBox()->setFocus();
        s.action("copyMenuItem")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("beta"));
        QVERIFY(s.form->errorListBox()->hasFocus());
        s.action("cutMenuItem")->trigger();
        QCOMPARE(s.editor().bytes(), QByteArrayView("alpha "));
        QVERIFY(s.editor().isDocumentModified());
        s.action("selectAllMenu")->trigger();
        s.action("pasteMenuItem")->trigger();
        QCOMPARE(s.editor().bytes(), QByteArrayView("beta"));
        // Pasting over the selection took "alpha " out and put "beta" in. A single undo has to
        // take both back, so they form one step.
        s.action("undoMenuItem")->trigger();
        QCOMPARE(s.editor().bytes(), QByteArrayView("alpha "));
        QVERIFY(s.form->errorListBox()->hasFocus());
    }

    void copyAndCutWithNothingSelected()
    {
        Ide s;
        s.show();
        s.editor().setDocumentText("abc", true);
        // The clipboard gets a known text first, so that an empty selection copied over it would
        // be noticed.
        QGuiApplication::clipboard()->setText("kept");
        s.action("copyMenuItem")->trigger();
        s.action("cutMenuItem")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
        QVERIFY(!s.editor().isDocumentModified());
    }

    void closeAsksForAChangedNamedDocument_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        // The answers travel through the table as plain integers and are turned back into
        // ModalResult where they are queued.
        QTest::newRow("Cancel keeps the window") << int(ModalResult::Cancel) << false;
        QTest::newRow("No closes it") << int(ModalResult::No) << true;
    }

    void closeAsksForAChangedNamedDocument()
    {
        QFETCH(int, answer);
        Ide s;
        s.show();
        QFile f(s.path("hello.a68"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x\n");
        f.close();
        // The fake dialogs answer from lists filled beforehand. The path has to be queued before
        // the menu item is triggered, because the dialog is asked during trigger(); the answer for
        // the close query further down follows the same order.
        s.dialogs.files.push_back(s.path("hello.a68"));
        s.action("openMenuItem")->trigger();
        QVERIFY(s.editor().hasFocus());
        s.dialogs.answers.push_back(ModalResult(answer));
        s.action("exitMenuItem")->trigger();
        // The question comes exactly once and names the file without its folder.
        QCOMPARE(s.dialogs.texts("MessageDlg"), QStringList{"Save changes to hello.a68?"});
        QTEST(!s.form->isVisible(), "closed");
    }

    void failedCommandShowsTheErrorBox()
    {
        Ide s;
        s.show();
        const QString path = s.path("missing.a68");
        // No file was made at this path, so choosing it in the dialog makes the open command fail.
        s.dialogs.files.push_back(path);
        s.action("openMenuItem")->trigger();
        QCOMPARE(s.dialogs.texts("ErrorBox"),
                 QStringList{"Unable to open file \"" + QDir::toNativeSeparators(path) +
                             "\".\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program."});
        // The failed command leaves the document unnamed, as it was before.
        QCOMPARE(s.form->windowTitle(), QString("Algol68 : []"));
    }

    void hasTheApplicationIconInSixSizes()
    {
        Ide s;
        s.show();
        QTRY_COMPARE(s.form->windowIcon().availableSizes().size(), 6);
        // Besides the count only the two ends are checked, the smallest size first and the largest
        // last.
        QCOMPARE(s.form->windowIcon().availableSizes().first(), QSize(16, 16));
        QCOMPARE(s.form->windowIcon().availableSizes().last(), QSize(256, 256));
    }

    // F10, or Alt pressed and released alone, make the menu bar active:
    // the arrows move along it and into a menu, Enter chooses, Esc leaves
    // and the editor has the focus again. Alt with another key or a click,
    // and AltGr, do not; nor is anything typed.
    void keysIntoTheMenuBar_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QByteArray>("text");  // the editor's, after the keys
        // These helpers live only as long as this function, while the rows that use them run
        // later. That is why the lambdas below capture them by copy; a reference would dangle by
        // then.
        const auto altDown = [](QWidget* w) { send(w, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier); };
        // The release still carries the Alt flag, since X11 reports the modifiers as they were
        // just before the event.
        const auto altUp = [](QWidget* w) { send(w, QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier); };
        QTest::newRow("F10") << Keys([](QWidget* w) { QTest::keyClick(w, Qt::Key_F10); }) << true << QByteArray("x");
        QTest::newRow("Alt alone") << Keys([=](QWidget* w) { altDown(w); altUp(w); }) << true << QByteArray("x");
        QTest::newRow("Alt+M") << Keys([=](QWidget* w) {
            altDown(w);
            // The letter comes with its text, as a real key press would. The editor must still
            // hold only "x" afterwards, so a letter pressed with Alt is not typed.
            send(w, QEvent::KeyPress, Qt::Key_M, Qt::AltModifier, "m");
            send(w, QEvent::KeyRelease, Qt::Key_M, Qt::AltModifier, "m");
            altUp(w);
        }) << false << QByteArray("x");
        QTest::newRow("Alt held through a click") << Keys([=](QWidget* w) {
            altDown(w);
            // The cast holds because the test passes the editor to every row. The click goes to
            // the viewport, the child widget in which a scroll area receives its mouse events.
            QTest::mouseClick(static_cast<SourceEditor*>(w)->viewport(), Qt::LeftButton, Qt::AltModifier, QPoint(40, 10));
            altUp(w);
        }) << false << QByteArray("x");
        QTest::newRow("AltGr+Q on X11") << Keys([](QWidget* w) {
            send(w, QEvent::KeyPress, Qt::Key_AltGr, Qt::GroupSwitchModifier);
            // The character made with AltGr has to be typed as usual. It lands in front of the old
            // text, giving "@x", because the caret is at the start.
            send(w, QEvent::KeyPress, Qt::Key_At, Qt::GroupSwitchModifier, "@");
            send(w, QEvent::KeyRelease, Qt::Key_At, Qt::GroupSwitchModifier, "@");
            send(w, QEvent::KeyRelease, Qt::Key_AltGr, Qt::GroupSwitchModifier);
        }) << false << QByteArray("@x");
        QTest::newRow("AltGr alone on Windows") << Keys([](QWidget* w) {
            send(w, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
            // Windows reports AltGr as Control and Alt together. Alt goes down and up here with no
            // other key between, just like Alt alone, and only the Control flag tells the two
            // apart.
            send(w, QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
            send(w, QEvent::KeyRelease, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
            send(w, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        }) << false << QByteArray("x");
    }

    void keysIntoTheMenuBar()
    {
        QFETCH(Keys, keys);
        QFETCH(bool, active);
        Ide s;
        s.show();
        s.setEditorText("x");
        s.editor().setFocus();
        QTRY_VERIFY(s.editor().hasFocus());
        QMenuBar* bar = s.form->menuBar();
        keys(&s.editor());
        // Rows that must not reach the menu bar end here: the editor keeps the focus and its text
        // shows what was typed, if anything. The walk through the menus below is for the other
        // rows.
        if (!active) {
            QVERIFY(!bar->activeAction());
            QVERIFY(s.editor().hasFocus());
            QTEST(s.editorText(), "text");
            return;
        }
        QTRY_COMPARE(bar->activeAction(), s.form->findChild<QMenu*>("MenuItem1")->menuAction());
        QVERIFY(bar->hasFocus());
        QVERIFY(!QApplication::activePopupWidget());  // marked, not opened
        // Two steps to the right lead from the first menu to the third, which only gets marked; no
        // menu opens until the Down key below.
        QTest::keyClick(bar, Qt::Key_Right);
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(bar->activeAction(), s.form->findChild<QMenu*>("MenuItem3")->menuAction());
        QTest::keyClick(bar, Qt::Key_Down);
        QTRY_COMPARE(QApplication::activePopupWidget(), s.form->findChild<QMenu*>("MenuItem3"));
        // The menu opens with its first item marked, so one more Down reaches the second, and
        // Return chooses that one.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);  // Show Command-Line Args
        // The chosen command shows its message through the fake dialogs, which is how the test
        // knows that the right item ran.
        QTRY_COMPARE(s.dialogs.shown.size(), size_t(1));
        QCOMPARE(s.dialogs.shown[0].kind, "ShowMessage");
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(!bar->activeAction());
        QTRY_VERIFY(s.editor().hasFocus());

        // Once more, and Esc leaves.
        keys(&s.editor());
        // The second round shows that the bar can be entered again after a menu was used, so no
        // state is left over from the first.
        QVERIFY(bar->hasFocus());
        QTest::keyClick(bar, Qt::Key_Escape);
        QVERIFY(!bar->activeAction());
        QVERIFY(s.editor().hasFocus());
        QTEST(s.editorText(), "text");

        // Not while the commands wait for the pretty printer.
        bar->setEnabled(false);
        // The keys that made the bar active twice above must now have no effect, and the focus
        // must not leave the editor for a disabled bar.
        keys(&s.editor());
        QVERIFY(!bar->activeAction());
        QVERIFY(s.editor().hasFocus());
        bar->setEnabled(true);
    }
};

// Makes a full QApplication, which the widgets need. The include after it brings in the code moc
// generates for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
