// The editor's key table: the keys bound differently from QScintilla,
// chords that type nothing, AltGr that types, and Insert.
#include "editorwindow.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

class TestEditorKeys : public QObject {
    Q_OBJECT

private slots:
    // Keys whose meaning here differs from QScintilla's own bindings.
    void keys_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<int>("caretAfter");
        const int C = Qt::ControlModifier, S = Qt::ShiftModifier;
        QTest::newRow("Ctrl+Y deletes the line") << QByteArray("one\r\ntwo\r\nthree") << 6 << int(Qt::Key_Y) << C
                                                 << QByteArray("one\r\nthree") << 5;
        // Only " two" goes: the CR LF stays, so the lines are not joined.
        QTest::newRow("Ctrl+Shift+Y deletes to the line end")
            << QByteArray("one two\r\nx") << 3 << int(Qt::Key_Y) << (C | S) << QByteArray("one\r\nx") << 3;
        // From the middle of "alpha" it removes "pha" and leaves the blank before "beta".
        QTest::newRow("Ctrl+T deletes to the end of the word")
            << QByteArray("alpha beta") << 2 << int(Qt::Key_T) << C << QByteArray("al beta") << 2;
        // The break goes in behind the caret, which stays at 2; with Ctrl+M below it ends up past
        // the CR LF, at 4.
        QTest::newRow("Ctrl+N breaks the line, caret stays")
            << QByteArray("abcd") << 2 << int(Qt::Key_N) << C << QByteArray("ab\r\ncd") << 2;
        QTest::newRow("Ctrl+M breaks the line") << QByteArray("abcd") << 2 << int(Qt::Key_M) << C
                                                << QByteArray("ab\r\ncd") << 4;
        QTest::newRow("Ctrl+Backspace deletes the word before")
            << QByteArray("one two") << 7 << int(Qt::Key_Backspace) << C << QByteArray("one ") << 4;
        QTest::newRow("Ctrl+L is not bound") << QByteArray("ab") << 1 << int(Qt::Key_L) << C << QByteArray("ab") << 1;
        QTest::newRow("Ctrl+D is not bound") << QByteArray("ab") << 1 << int(Qt::Key_D) << C << QByteArray("ab") << 1;
        // The brackets nest: from the outer "(" at 0 the jump passes the "]" at 5 and ends on the
        // ")" at 8.
        QTest::newRow("Ctrl+Shift+B goes to the bracket")
            << QByteArray("(a [b] c)") << 0 << int(Qt::Key_B) << (C | S) << QByteArray("(a [b] c)") << 8;
        QTest::newRow("Ctrl+Shift+I indents by 2") << QByteArray("x") << 0 << int(Qt::Key_I) << (C | S)
                                                   << QByteArray("  x") << 2;
        QTest::newRow("Ctrl+Shift+U unindents by 2") << QByteArray("    x") << 4 << int(Qt::Key_U) << (C | S)
                                                     << QByteArray("  x") << 2;
    }

    void keys()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, caret);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Window w;
        w.setText(text);
        w.caret(caret);
        QTest::keyClick(&w.editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTEST(w.text(), "result");
        QTEST(w.caretPos(), "caretAfter");
    }

    // Keys as the window system delivers them, with the text each carries.
    // Alt with a letter or digit types nothing: those keys are commands;
    // so is Ctrl with a key the table does not bind (Ctrl+= carries "=").
    // AltGr types what the layout puts on it: on X11 and Wayland it is the
    // level-3 shift, which Qt reports as GroupSwitchModifier and never as
    // Alt (seen under Xvfb with xdotool: Polish AltGr+A arrives as 0x104,
    // GroupSwitch, "ą"); Windows delivers it as Ctrl+Alt.
    void chordsTypeNothingButAltGrTypes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        const int A = Qt::AltModifier, S = Qt::ShiftModifier, C = Qt::ControlModifier;
        const int level3 = Qt::GroupSwitchModifier;
        QTest::newRow("Alt+Shift+1") << int(Qt::Key_Exclam) << (A | S) << "!" << "";
        QTest::newRow("Alt+Shift+3: no comment opened") << int(Qt::Key_NumberSign) << (A | S) << "#" << "";
        QTest::newRow("Alt+A") << int(Qt::Key_A) << A << "a" << "";
        QTest::newRow("Alt+Shift+A") << int(Qt::Key_A) << (A | S) << "A" << "";
        QTest::newRow("Alt+7") << int(Qt::Key_7) << A << "7" << "";
        QTest::newRow("Alt+Z") << int(Qt::Key_Z) << A << "z" << "";
        QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << C << "=" << "";
        QTest::newRow("Ctrl+Shift+= gives +") << int(Qt::Key_Plus) << (C | S) << "+" << "";
        QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << C << " " << "";
        QTest::newRow("Ctrl+. (the window's Apply Fix)") << int(Qt::Key_Period) << C << "." << "";
        QTest::newRow("German AltGr+Q on X11: @") << int(Qt::Key_At) << level3 << "@" << "@";
        QTest::newRow("German AltGr+7 on X11: {") << int(Qt::Key_BraceLeft) << level3 << "{" << "{";
        QTest::newRow("German AltGr+8 on X11: [") << int(Qt::Key_BracketLeft) << level3 << "[" << "[";
        QTest::newRow("Polish AltGr+A on X11: ą") << 0x104 << level3 << "ą" << "ą";
        QTest::newRow("Polish AltGr+Shift+A on X11: Ą") << 0x104 << (level3 | S) << "Ą" << "Ą";
        QTest::newRow("German AltGr+Q on Windows: @") << int(Qt::Key_At) << (C | A) << "@" << "@";
        QTest::newRow("German AltGr+7 on Windows: {") << int(Qt::Key_BraceLeft) << (C | A) << "{" << "{";
        QTest::newRow("German AltGr+8 on Windows: [") << int(Qt::Key_BracketLeft) << (C | A) << "[" << "[";
        QTest::newRow("Polish AltGr+A on Windows: ą") << 0x104 << (C | A) << "ą" << "ą";
        QTest::newRow("a") << int(Qt::Key_A) << 0 << "a" << "a";
        QTest::newRow("Shift+1") << int(Qt::Key_Exclam) << S << "!" << "!";
    }

    void chordsTypeNothingButAltGrTypes()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        Window w;
        w.setText("x");
        w.caret(1);
        // Passes the row's text along with the key, which keyClick has no argument for.
        QTest::sendKeyEvent(QTest::Click, &w.editor, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QFETCH(QString, typed);
        // The text starts as "x", so an unwanted deletion shows as well as unwanted typing. The
        // bytes are decoded from UTF-8 first, since ą takes two of them.
        QCOMPARE(QString::fromUtf8(w.text()), "x" + typed);
    }

    // Ctrl+. is the window's (Apply Fix): the editor's table leaves it free.
    void ctrlPeriodIsNotTheEditors()
    {
        Window w;
        QCOMPARE(w.editor.standardCommands()->boundTo(int(Qt::ControlModifier) | int(Qt::Key_Period)), nullptr);
    }

    // Keys with Alt that are bound still act.
    void altKeysThatAreBoundStillAct()
    {
        Window w;
        w.setText("one two");
        w.caret(7);
        QTest::keyClicks(&w.editor, "z");
        // Alt+Backspace is bound to undo, which takes the "z" back and leaves the caret at 7
        // again, where the next key starts.
        QTest::sendKeyEvent(QTest::Click, &w.editor, Qt::Key_Backspace, QString(), Qt::AltModifier);
        QCOMPARE(w.text(), QByteArray("one two"));  // undone
        QTest::sendKeyEvent(QTest::Click, &w.editor, Qt::Key_Left, QString(), Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(w.editor.selectionStartPos(), 6);  // a column selection of one character
        QCOMPARE(w.editor.selectionEndPos(), 7);
    }

    void insertTogglesOvertypeAndCaret()
    {
        Window w;
        w.setText("abc");
        w.caret(0);
        QTest::keyClick(&w.editor, Qt::Key_Insert);
        // Overtype: "X" takes the place of "a" and leaves the caret at 1.
        QTest::keyClicks(&w.editor, "X");
        QCOMPARE(w.text(), QByteArray("Xbc"));
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETCARETSTYLE), long(QsciScintillaBase::CARETSTYLE_BLOCK));
        // Back to inserting: "Y" goes in at 1 and "b" stays. Were overtype still on, the result
        // would be "XYc".
        QTest::keyClick(&w.editor, Qt::Key_Insert);
        QTest::keyClicks(&w.editor, "Y");
        QCOMPARE(w.text(), QByteArray("XYbc"));
    }
};

QTEST_MAIN(TestEditorKeys)
#include "tst_editor_keys.moc"
