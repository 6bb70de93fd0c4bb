// Indentation: auto indent, a line break with its indentation as one undo
// step, and closers that outdent to their opener.
#include "editorwindow.h"

// Drives a fresh window with key clicks and compares the whole text afterwards, so a wrong
// indentation shows up as wrong bytes. The tests cover a line break that copies the indentation,
// the undo steps such a break makes, and closers that move to their opener's line indentation. The
// table-driven tests take their rows from the _data slot of the same name, which Qt Test runs
// first.
class TestEditorIndent : public QObject {
    Q_OBJECT

private slots:
    void autoIndentKeepsTheLeadingSpace()
    {
        Window w;
        w.setText("    x");
        w.caret(5);
        QTest::keyClick(&w.editor, Qt::Key_Return);
        // Typed where the break left the caret: a caret in front of the new indentation would give
        // "y    " instead.
        QTest::keyClicks(&w.editor, "y");
        QCOMPARE(w.text(), QByteArray("    x\r\n    y"));
    }

    // A line break and the indentation it brings are one undo step, for
    // each key that breaks the line; the typing before it is another.
    void lineBreakAndIndentUndoAsOne_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl+M") << int(Qt::Key_M) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }

    void lineBreakAndIndentUndoAsOne()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Window w;
        w.setText("  x");
        w.caret(3);
        // Two keys, but one undo step: the last undo below takes "yz" away together.
        QTest::keyClicks(&w.editor, "yz");
        QTest::keyClick(&w.editor, Qt::Key(key), modifiers);
        QCOMPARE(w.text(), QByteArray("  xyz\r\n  "));
        // Takes back the line break and the two blanks of indentation together, and puts the caret
        // back at 5, behind "xyz".
        QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.text(), QByteArray("  xyz"));
        QCOMPARE(w.caretPos(), 5);
        QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.text(), QByteArray("  xyz\r\n  "));
        // The redo brought the break back, so two undos are needed: the first removes it again,
        // the second the typed "yz".
        QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.text(), QByteArray("  x"));
    }

    // A closer typed first on its line goes to the indentation of its
    // opener's line once complete, with the Algol 68 highlighter only.
    void closersOutdent_data()
    {
        QTest::addColumn<SourceEditor::Highlighting>("highlighting");
        QTest::addColumn<QByteArray>("before");  // the caret at its end
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("after");
        const auto a68 = SourceEditor::Highlighting::Algol68;
        QTest::newRow("END") << a68 << QByteArray("BEGIN\r\n  x;\r\n  ") << "END" << QByteArray("BEGIN\r\n  x;\r\nEND");
        QTest::newRow("FI after THEN on its own line")
            << a68 << QByteArray("  IF a\r\n  THEN\r\n    x\r\n    ") << "FI"
            << QByteArray("  IF a\r\n  THEN\r\n    x\r\n  FI");
        QTest::newRow("ELSE") << a68 << QByteArray("IF a THEN\r\n    x\r\n    ") << "ELSE"
                              << QByteArray("IF a THEN\r\n    x\r\nELSE");
        QTest::newRow("ELIF") << a68 << QByteArray(" IF a THEN\r\n    x\r\n    ") << "ELIF"
                              << QByteArray(" IF a THEN\r\n    x\r\n ELIF");
        // The line holding DO is indented by 6, but the loop starts at FOR, so OD goes to column
        // 2.
        QTest::newRow("OD to the loop's first line")
            << a68 << QByteArray("  FOR i\r\n      TO n DO\r\n    x\r\n    ") << "OD"
            << QByteArray("  FOR i\r\n      TO n DO\r\n    x\r\n  OD");
        QTest::newRow("OUT") << a68 << QByteArray("CASE i IN\r\n    a,\r\n    ") << "OUT"
                             << QByteArray("CASE i IN\r\n    a,\r\nOUT");
        QTest::newRow("OUSE") << a68 << QByteArray("CASE i IN\r\n    a\r\n    ") << "OUSE"
                              << QByteArray("CASE i IN\r\n    a\r\nOUSE");
        QTest::newRow("ESAC after OUT") << a68 << QByteArray("  CASE i IN a\r\n  OUT\r\n    b\r\n    ") << "ESAC"
                                        << QByteArray("  CASE i IN a\r\n  OUT\r\n    b\r\n  ESAC");
        // The indentation of the opener's line counts, not the bracket's own column: "(" stands at
        // column 5, the closer goes to 0.
        QTest::newRow(")") << a68 << QByteArray("x := (a,\r\n      b\r\n      ") << ")"
                           << QByteArray("x := (a,\r\n      b\r\n)");
        QTest::newRow("]") << a68 << QByteArray("  [] INT r = [\r\n    1, 2\r\n    ") << "]"
                           << QByteArray("  [] INT r = [\r\n    1, 2\r\n  ]");
        // Moving to the opener can also mean moving right: from column 0 to 4.
        QTest::newRow("to a deeper opener") << a68 << QByteArray("    BEGIN\r\n") << "END"
                                               << QByteArray("    BEGIN\r\n    END");
        // After "FI" the line is at column 0; the "L" makes it another word, so the four blanks
        // have to come back.
        QTest::newRow("FI grown into FILE goes back") << a68 << QByteArray("IF a THEN\r\n    ") << "FILE f"
                                                      << QByteArray("IF a THEN\r\n    FILE f");
        // The blank ends the word FI, so the "x" after it no longer brings the indentation back.
        QTest::newRow("FI after a blank stays out") << a68 << QByteArray("IF a THEN\r\n    ") << "FI x"
                                                    << QByteArray("IF a THEN\r\nFI x");
        QTest::newRow("not first on its line") << a68 << QByteArray("IF a THEN\r\n    x; ") << "FI"
                                               << QByteArray("IF a THEN\r\n    x; FI");
        QTest::newRow("no opener") << a68 << QByteArray("    ") << "END" << QByteArray("    END");
        QTest::newRow("in a comment") << a68 << QByteArray("BEGIN\r\n  # a\r\n    ") << "END"
                                      << QByteArray("BEGIN\r\n  # a\r\n    END");
        QTest::newRow("Java highlighter") << SourceEditor::Highlighting::Java << QByteArray("BEGIN\r\n    ") << "END"
                                          << QByteArray("BEGIN\r\n    END");
    }

    // Types a row's keys one after the other at the end of its text. The word thus passes through
    // the editor in its unfinished forms, such as FI on the way to FILE, and only the final text
    // is compared.
    void closersOutdent()
    {
        QFETCH(SourceEditor::Highlighting, highlighting);
        QFETCH(QByteArray, before);
        QFETCH(QString, typed);
        Window w;
        w.editor.setHighlighting(highlighting);
        w.setText(before);
        w.caret(int(before.size()));
        QTest::keyClicks(&w.editor, typed);
        QTEST(w.text(), "after");
        // The caret has to move along with the shifted word: it started at the end of the text and
        // must still be there.
        QCOMPARE(w.caretPos(), int(w.text().size()));
    }
};

QTEST_MAIN(TestEditorIndent)
#include "tst_editor_indent.moc"
