// The Code menu in the window: its place and items, Complete As You Type
// remembered from one start to the next, and the commands on their keys
// reaching the editor (a prelude name's answer in the status bar).
#include "app/tt_mainform.h"
#include "editor/completion.h"
#include "idefixture.h"

#include <QMenuBar>
#include <QStatusBar>

using Sci = QsciScintillaBase;

class TestCompletionWindow : public QObject {
    Q_OBJECT

private slots:
    void codeMenuAfterTools_data();
    void codeMenuAfterTools();
    void completeAsYouTypeIsRemembered();
    void keysReachTheEditor();
};

// The first column is the object name by which the action is found. An empty shortcut means the
// item must have none.
void TestCompletionWindow::codeMenuAfterTools_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::newRow("complete") << "completeMenuItem" << "Complete" << "Ctrl+Space";
    QTest::newRow("as you type") << "completeAsYouTypeMenuItem" << "Complete As You Type" << "";
    QTest::newRow("describe") << "showInfoMenuItem" << "Describe Name" << "Ctrl+I";
    QTest::newRow("declaration") << "gotoDeclarationMenuItem" << "Go to Declaration" << "F12";
    QTest::newRow("back") << "goBackMenuItem" << "Go Back" << "Alt+Left";
}

void TestCompletionWindow::codeMenuAfterTools()
{
    QFETCH(QString, item);
    Ide s;
    QStringList titles;
    for (QAction* top : s.form->menuBar()->actions())
        if (top->menu())
            titles << top->menu()->title();
    // indexOf gives -1 for a missing menu, and tools + 1 would then quietly look at the first
    // title; hence the check before it is used.
    const qsizetype tools = titles.indexOf("Tools");
    QVERIFY(tools >= 0);
    // value() returns an empty string past the end, so a Tools menu in last place fails the
    // comparison instead of reading out of range.
    QCOMPARE(titles.value(tools + 1), QString("Code"));
    auto* code = s.form->findChild<QMenu*>("codeMenu");
    QVERIFY(code);
    QAction* action = s.action(qPrintable(item));
    QVERIFY(action);
    // Finding the action by name does not say where it sits; this ties it to the Code menu.
    QVERIFY(code->actions().contains(action));
    QTEST(action->text(), "caption");
    QTEST(action->shortcut().toString(), "shortcut");
}

void TestCompletionWindow::completeAsYouTypeIsRemembered()
{
    Ide s;
    QAction* item = s.action("completeAsYouTypeMenuItem");
    // On at first. Each step checks both the menu item and the editor, because the tick alone
    // would not show that the setting arrived.
    QVERIFY(item->isChecked());
    QVERIFY(s.editor().completion().asYouType());
    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!s.editor().completion().asYouType());
    s.restart();
    // Looked up by name again, since item was taken from the form before the restart.
    QVERIFY(!s.action("completeAsYouTypeMenuItem")->isChecked());
    QVERIFY(!s.editor().completion().asYouType());
    // Checking as you type is a choice of its own.
    QVERIFY(s.action("checkAsYouTypeMenuItem")->isChecked());
}

void TestCompletionWindow::keysReachTheEditor()
{
    Ide s;
    s.show();
    s.setEditorText("INT steps = 3;\r\nprint (steps);\r\nprint (max int);\r\nst");
    SourceEditor& editor = s.editor();
    editor.setFocus();
    // Focus arrives through the event loop, so it is waited for before any key is sent.
    QTRY_VERIFY(editor.hasFocus());
    editor.SendScintilla(Sci::SCI_DOCUMENTEND);
    QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(editor.completion().isListShown());
    QTest::keyClick(&editor, Qt::Key_Return);
    QCOMPARE(s.editorText().right(5), QString("steps"));
    // Taken after the completion has changed the text, so the offsets below fit it. They are byte
    // offsets, as Scintilla's positions are.
    const QByteArray text = editor.bytes().toByteArray();
    // One byte into the use and not at its start: "steps)" begins at 23, so the caret goes to 24.
    // F12 must lead to the declaration at 4, and Alt+Left back to exactly 24.
    const int use = int(text.indexOf("steps)")) + 1;
    editor.SendScintilla(Sci::SCI_GOTOPOS, long(use));
    QTest::keyClick(&editor, Qt::Key_F12);
    QCOMPARE(int(editor.SendScintilla(Sci::SCI_GETCURRENTPOS)), int(text.indexOf("steps")));
    QTest::keyClick(&editor, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(int(editor.SendScintilla(Sci::SCI_GETCURRENTPOS)), use);
    editor.SendScintilla(Sci::SCI_GOTOPOS, long(text.indexOf("max int") + 2));
    QTest::keyClick(&editor, Qt::Key_F12);
    QTRY_VERIFY(s.form->statusBar()->currentMessage().contains("standard prelude"));
    // A prelude name has no declaration in the text to go to, so the caret must not move.
    QCOMPARE(int(editor.SendScintilla(Sci::SCI_GETCURRENTPOS)), int(text.indexOf("max int") + 2));
}

QTEST_MAIN(TestCompletionWindow)
#include "tst_completion_window.moc"
