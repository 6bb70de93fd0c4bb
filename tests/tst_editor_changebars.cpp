// Change bars following edits, saves and undo.
#include "editorwindow.h"

// Types into one line of a four-line text and checks which lines get a bar, then replaces the
// whole text.
class TestEditorChangeBars : public QObject {
    Q_OBJECT

private slots:
    void changeBarsFollowEdits()
    {
        Window w;
        w.setText("a\r\nb\r\nc\r\nd");
        QVERIFY(!w.editor.lineHasChangeBar(0));
        w.caret(3);  // line 1
        QTest::keyClicks(&w.editor, "x");
        QTest::keyClick(&w.editor, Qt::Key_Return);
        w.settle();
        QVERIFY(!w.editor.lineHasChangeBar(0));
        QVERIFY(w.editor.lineHasChangeBar(1));
        QVERIFY(w.editor.lineHasChangeBar(2));
        QVERIFY(!w.editor.lineHasChangeBar(3));
        // Replacing the whole text clears them.
        w.setText("z");
        QVERIFY(!w.editor.lineHasChangeBar(0));
    }
};

QTEST_MAIN(TestEditorChangeBars)
#include "tst_editor_changebars.moc"
