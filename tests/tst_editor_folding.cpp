// Folding of clauses and comments, with the keys and in the gutter.
#include "editorwindow.h"

class TestEditorFolding : public QObject {
    Q_OBJECT

private slots:
    // BEGIN ... END, IF ... FI and a comment over lines fold with the Alt+Shift
    // keys and in the gutter; with the Java highlighter nothing folds. A
    // folded region keeps its first line and its closing word in view.
    void folding()
    {
        Window w;
        const QByteArray text = "BEGIN\r\n"            // 0
                                "  IF a\r\n"            // 1
                                "  THEN b\r\n"          // 2
                                "  FI;\r\n"             // 3
                                "  # note\r\n"          // 4
                                "    more #\r\n"        // 5
                                "  SKIP\r\n"            // 6
                                "END";                  // 7
        w.setText(text);
        const auto visible = [&](int line) {
            return w.editor.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line) != 0;
        };
        QTest::keyClick(&w.editor, Qt::Key_1, Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(visible(1));
        QCOMPARE(w.editor.marginWidth(SourceEditor::FoldMargin), 10);
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINMASKN, SourceEditor::FoldMargin), 0L);

        w.editor.setHighlighting(SourceEditor::Highlighting::Algol68);
        QVERIFY(w.editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINMASKN, SourceEditor::FoldMargin)
                & QsciScintillaBase::SC_MASK_FOLDERS);
        w.caret(0);
        QTest::keyClick(&w.editor, Qt::Key_2, Qt::AltModifier | Qt::ShiftModifier);  // the regions inside BEGIN
        QVERIFY(visible(1) && !visible(2) && visible(3) && visible(4) && !visible(5) && visible(6));
        QTest::keyClick(&w.editor, Qt::Key_1, Qt::AltModifier | Qt::ShiftModifier);  // all of it
        QVERIFY(visible(0) && !visible(1) && !visible(6) && visible(7));
        QTest::keyClick(&w.editor, Qt::Key_0, Qt::AltModifier | Qt::ShiftModifier);  // nothing folded
        for (int line = 0; line < 8; ++line)
            QVERIFY(visible(line));
        w.caret(int(text.indexOf("THEN")));
        QTest::keyClick(&w.editor, Qt::Key_Insert, Qt::AltModifier | Qt::ShiftModifier);  // the IF around the caret
        QVERIFY(visible(1) && !visible(2) && visible(3) && visible(4));
        QTest::keyClick(&w.editor, Qt::Key_Insert, Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(visible(2));

        // Back to Java: what was folded opens, the column is plain again.
        QTest::keyClick(&w.editor, Qt::Key_1, Qt::AltModifier | Qt::ShiftModifier);
        w.editor.setHighlighting(SourceEditor::Highlighting::Java);
        for (int line = 0; line < 8; ++line)
            QVERIFY(visible(line));
        QCOMPARE(w.editor.marginWidth(SourceEditor::FoldMargin), 10);
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINMASKN, SourceEditor::FoldMargin), 0L);
    }
};

QTEST_MAIN(TestEditorFolding)
#include "tst_editor_folding.moc"
