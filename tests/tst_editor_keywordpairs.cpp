// Keyword pairs: the boxes around the construct at the caret and the jump
// between partners.
#include "editor/keywordpairs.h"
#include "editorwindow.h"

class TestEditorKeywordPairs : public QObject {
    Q_OBJECT

private slots:
    // The words of the construct at the caret are boxed, a word without a
    // partner gets the other box, and nothing in a comment or string counts.
    void keywordPairs_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QByteArray>("matched");    // the marked ranges as start-end, space separated
        QTest::addColumn<QByteArray>("unmatched");
        QTest::newRow("[BEGIN] x END") << QByteArray("BEGIN x END") << 0 << QByteArray("0-5 8-11") << QByteArray();
        QTest::newRow("IF a THEN b ELSE c [FI]") << QByteArray("IF a THEN b ELSE c FI") << 19
                                                 << QByteArray("0-2 5-9 12-16 19-21") << QByteArray();
        QTest::newRow("lone [FI]") << QByteArray("x FI") << 2 << QByteArray() << QByteArray("2-4");
        QTest::newRow("[IF] ... OD") << QByteArray("IF a OD") << 0 << QByteArray() << QByteArray("0-2");
        QTest::newRow("[BEGIN] # END # with END after") << QByteArray("BEGIN # END # END") << 0
                                                        << QByteArray("0-5 14-17") << QByteArray();
        QTest::newRow("BEGIN in a string") << QByteArray("\"BEGIN\" x") << 1 << QByteArray() << QByteArray();
        QTest::newRow("[FOR] i TO 3 DO x OD") << QByteArray("FOR i TO 3 DO x OD") << 0
                                              << QByteArray("0-3 6-8 11-13 16-18") << QByteArray();
    }

    void keywordPairs()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, caret);
        Window w;
        w.editor.setHighlighting(SourceEditor::Highlighting::Algol68);
        w.setText(text);
        w.editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        w.caret(caret);
        w.settle();
        QTEST(w.indicatorRanges(KeywordPairs::MatchedIndicator), "matched");
        QTEST(w.indicatorRanges(KeywordPairs::UnmatchedIndicator), "unmatched");
    }

    void ctrlShiftBJumpsBetweenKeywordPartners()
    {
        Window w;
        w.setText("BEGIN\r\n  IF a THEN b FI\r\nEND");
        w.caret(0);
        // The Java highlighter knows no keyword pairs: the caret stays.
        QTest::keyClick(&w.editor, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.caretPos(), 0);
        w.editor.setHighlighting(SourceEditor::Highlighting::Algol68);
        QTest::keyClick(&w.editor, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.caretPos(), 25);  // END
        QTest::keyClick(&w.editor, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.caretPos(), 0);
        w.caret(9);  // from IF to FI and back; from THEN on to FI
        QTest::keyClick(&w.editor, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.caretPos(), 21);
        QTest::keyClick(&w.editor, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.caretPos(), 9);
        w.caret(14);
        QTest::keyClick(&w.editor, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.caretPos(), 21);
    }
};

QTEST_MAIN(TestEditorKeywordPairs)
#include "tst_editor_keywordpairs.moc"
