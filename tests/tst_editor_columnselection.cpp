// Column selection with the keyboard.
#include "editorwindow.h"

// Extends one column selection by keyboard to the end of the text and then to its start, reading
// the result back through Scintilla messages.
class TestEditorColumnSelection : public QObject {
    Q_OBJECT

private slots:
    void columnSelectionToTheTextEnds()
    {
        Window w;
        w.setText("abcd\r\nefgh\r\nijkl");
        w.caret(7);  // line 1, column 1
        QTest::keyClick(&w.editor, Qt::Key_End, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(w.editor.SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE));
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS), 2L);  // lines 1 and 2
        QTest::keyClick(&w.editor, Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS), 2L);  // lines 0 and 1
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETRECTANGULARSELECTIONCARET), 0L);
    }
};

QTEST_MAIN(TestEditorColumnSelection)
#include "tst_editor_columnselection.moc"
