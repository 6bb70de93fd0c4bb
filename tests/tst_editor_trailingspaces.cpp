// Trailing spaces trimmed when the caret leaves their line.
#include "editorwindow.h"

class TestEditorTrailingSpaces : public QObject {
    Q_OBJECT

private slots:
    void trailingSpacesGoWhenTheCaretLeavesTheLine()
    {
        Window w;
        w.setText("a\r\nb");
        w.caret(1);
        QTest::keyClicks(&w.editor, "x  ");
        QCOMPARE(w.text(), QByteArray("ax  \r\nb"));
        w.settle();
        QCOMPARE(w.text(), QByteArray("ax  \r\nb"));  // not while the caret is on the line
        QTest::keyClick(&w.editor, Qt::Key_Down);
        w.settle();
        QCOMPARE(w.text(), QByteArray("ax\r\nb"));
    }
};

QTEST_MAIN(TestEditorTrailingSpaces)
#include "tst_editor_trailingspaces.moc"
