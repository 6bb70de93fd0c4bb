// The source editor: highlighting, Tab and focus, the key table, undo,
// change bars, trailing spaces and the font size limits.
#include "editor/keywordpairs.h"
#include "editor/lexers/javalexer.h"
#include "editor/sourceeditor.h"
#include "text/linewidths.h"

#include <QAccessible>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(SourceEditor::Highlighting)

namespace {

// An editor in a shown window, between two other focusable widgets.
struct Window {
    QWidget window;
    QLineEdit before;
    SourceEditor editor;
    QLineEdit after;
    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&before);
        layout->addWidget(&editor);
        layout->addWidget(&after);
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        editor.setFocus();
    }
    void setText(const QByteArray& text) { editor.setDocumentText(text, true); }
    QByteArray text() const { return editor.bytes().toByteArray(); }
    void caret(int pos)
    {
        editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, pos);
        editor.SendScintilla(QsciScintillaBase::SCI_CHOOSECARETX);
    }
    // What the view does before it paints (change bars, trimming, brackets).
    void settle()
    {
        editor.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    int caretPos() const { return int(editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)); }
    // The runs of an indicator, as "start-end start-end".
    QByteArray indicatorRanges(int indicator)
    {
        QByteArrayList runs;
        const long length = long(editor.byteLength());
        for (long pos = 0; pos < length;) {
            const long end = editor.SendScintilla(QsciScintillaBase::SCI_INDICATOREND, indicator, pos);
            if (editor.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, pos))
                runs << QByteArray::number(int(pos)) + '-' + QByteArray::number(int(end));
            if (end <= pos)
                break;
            pos = end;
        }
        return runs.join(' ');
    }
    int styleAt(int pos)
    {
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        return int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos));
    }
    // QScintilla stores exact weights as negative numbers.
    bool boldAt(int pos) { return qAbs(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETWEIGHT, styleAt(pos))) > 400; }
    bool italicAt(int pos) { return editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, styleAt(pos)) != 0; }
};

}  // namespace

class TestEditor : public QObject {
    Q_OBJECT

private slots:
    void highlighting_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("word");  // the piece looked at
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("while is bold") << QByteArray("x while y") << QByteArray("while") << true << false;
        QTest::newRow("WHILE is not") << QByteArray("x WHILE y") << QByteArray("WHILE") << false << false;
        QTest::newRow("While is not") << QByteArray("x While y") << QByteArray("While") << false << false;
        QTest::newRow("line comment") << QByteArray("a // note while\r\nb") << QByteArray("note") << false << true;
        QTest::newRow("after a line comment") << QByteArray("a // c\r\nbee") << QByteArray("bee") << false << false;
        QTest::newRow("block comment, last line")
            << QByteArray("a /* one\r\ntwo\r\nthree */ four") << QByteArray("three") << false << true;
        QTest::newRow("after a block comment")
            << QByteArray("a /* one\r\ntwo\r\nthree */ four") << QByteArray("four") << false << false;
        QTest::newRow("Algol comment is plain") << QByteArray("x # a comment # y") << QByteArray("comment") << false
                                                << false;
        QTest::newRow("plain identifier") << QByteArray("BEGIN print (x) END") << QByteArray("print") << false
                                          << false;
        QTest::newRow("keyword in a #-line") << QByteArray("#Program:   #\r\nif") << QByteArray("if") << true
                                             << false;
    }

    void highlighting()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, word);
        Window w;
        w.setText(text);
        const int pos = int(text.indexOf(word));
        for (int i = pos; i < pos + word.size(); ++i) {
            QTEST(w.boldAt(i), "bold");
            QTEST(w.italicAt(i), "italic");
        }
    }

    void everythingIsBlackOnWhite()
    {
        Window w;
        w.setText("while /* c */ \"s\" 12 x");
        for (int pos = 0; pos < int(w.editor.byteLength()); ++pos) {
            const int style = w.styleAt(pos);
            QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style), 0L);
            QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, style), 0xFFFFFFL);
        }
    }

    void tabMovesTheFocusAndInsertsNothing()
    {
        Window w;
        w.setText("abc");
        QTest::keyClick(&w.editor, Qt::Key_Tab);
        QCOMPARE(w.text(), QByteArray("abc"));
        QVERIFY(w.after.hasFocus());
        // Tab never moves the focus into the editor.
        QTest::keyClick(&w.after, Qt::Key_Tab);
        QVERIFY(!w.editor.hasFocus());
        QCOMPARE(w.editor.focusPolicy(), Qt::ClickFocus);
        w.editor.setFocus();
        QTest::keyClick(&w.editor, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(w.before.hasFocus());
    }

    void tabIsFourColumnsWide()
    {
        Window w;
        w.setText("\tx");
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, 1), 4L);
    }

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
        QTest::newRow("Ctrl+Shift+Y deletes to the line end")
            << QByteArray("one two\r\nx") << 3 << int(Qt::Key_Y) << (C | S) << QByteArray("one\r\nx") << 3;
        QTest::newRow("Ctrl+T deletes to the end of the word")
            << QByteArray("alpha beta") << 2 << int(Qt::Key_T) << C << QByteArray("al beta") << 2;
        QTest::newRow("Ctrl+N breaks the line, caret stays")
            << QByteArray("abcd") << 2 << int(Qt::Key_N) << C << QByteArray("ab\r\ncd") << 2;
        QTest::newRow("Ctrl+M breaks the line") << QByteArray("abcd") << 2 << int(Qt::Key_M) << C
                                                << QByteArray("ab\r\ncd") << 4;
        QTest::newRow("Ctrl+Backspace deletes the word before")
            << QByteArray("one two") << 7 << int(Qt::Key_Backspace) << C << QByteArray("one ") << 4;
        QTest::newRow("Ctrl+L is not bound") << QByteArray("ab") << 1 << int(Qt::Key_L) << C << QByteArray("ab") << 1;
        QTest::newRow("Ctrl+D is not bound") << QByteArray("ab") << 1 << int(Qt::Key_D) << C << QByteArray("ab") << 1;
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
        QTest::sendKeyEvent(QTest::Click, &w.editor, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QFETCH(QString, typed);
        QCOMPARE(QString::fromUtf8(w.text()), "x" + typed);
    }

    // Keys with Alt that are bound still act.
    void altKeysThatAreBoundStillAct()
    {
        Window w;
        w.setText("one two");
        w.caret(7);
        QTest::keyClicks(&w.editor, "z");
        QTest::sendKeyEvent(QTest::Click, &w.editor, Qt::Key_Backspace, QString(), Qt::AltModifier);
        QCOMPARE(w.text(), QByteArray("one two"));  // undone
        QTest::sendKeyEvent(QTest::Click, &w.editor, Qt::Key_Left, QString(), Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(w.editor.selectionStartPos(), 6);  // a column selection of one character
        QCOMPARE(w.editor.selectionEndPos(), 7);
    }

    // What an assistive tool reads of the editor, whether or not one was
    // active when the editor was made (here none ever is): the text, the
    // caret and the selection, in UTF-16 code units of the text as Qt
    // decodes it (a character beyond 16 bits counts two, a byte that is no
    // UTF-8 one).
    void accessibleTextOfTheEditor()
    {
        Window w;
        w.setText("x := \"\xf0\x9f\x98\x80\xc4\x85\";\r\n\xff odd\r\nfind me");
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&w.editor);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text);
        const QString all = QString::fromUtf8(w.text());
        QCOMPARE(text->characterCount(), all.size());
        QCOMPARE(text->text(0, all.size()), all);
        QCOMPARE(text->text(5, 9), all.mid(5, 4));  // "😀ą
        const int odd = int(all.indexOf("odd"));
        int start = -1, end = -1;
        QCOMPARE(text->textAtOffset(odd, QAccessible::LineBoundary, &start, &end), QString("\uFFFD odd\r\n"));
        QCOMPARE(start, odd - 2);
        QCOMPARE(end, odd + 5);
        QCOMPARE(text->textAtOffset(6, QAccessible::CharBoundary, &start, &end), QString("\U0001F600"));
        QCOMPARE(end - start, 2);

        const int find = int(all.indexOf("find"));
        w.editor.selectBytes(int(w.text().indexOf("find")), int(w.text().indexOf("find")) + 4);
        QCOMPARE(text->cursorPosition(), find);
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(start, find);
        QCOMPARE(end, find + 4);

        // Set by the tool: the caret and the selection land on those characters.
        text->setCursorPosition(odd);
        QCOMPARE(w.caretPos(), int(w.text().indexOf("odd")));
        QCOMPARE(text->selectionCount(), 0);
        text->setSelection(0, 5, 8);
        QCOMPARE(QByteArray(w.text().mid(w.editor.selectionStartPos(), w.editor.selectionEndPos() - w.editor.selectionStartPos())),
                 QByteArray("\"\xf0\x9f\x98\x80"));

        // Edits: the offsets follow.
        w.caret(0);
        QTest::keyClicks(&w.editor, "ab");
        QCOMPARE(text->characterCount(), all.size() + 2);
        QCOMPARE(text->cursorPosition(), 2);
        QCOMPARE(text->text(0, text->characterCount()), "ab" + all);
        w.caret(int(w.editor.byteLength()));
        QTest::keyClick(&w.editor, Qt::Key_Backspace);
        QCOMPARE(text->text(0, text->characterCount()), "ab" + all.chopped(1));
        QCOMPARE(text->cursorPosition(), text->characterCount());
    }

    void bookmarks()
    {
        Window w;
        w.setText("line0\r\nline1\r\nline2");
        w.caret(9);  // line 1, column 2
        QTest::keyClick(&w.editor, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w.editor.SendScintilla(QsciScintillaBase::SCI_MARKERGET, 1) & (1 << 3));
        w.caret(0);
        QTest::keyClick(&w.editor, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(w.caretPos(), 9);
        // Set again on the same line: the bookmark goes.
        QTest::keyClick(&w.editor, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_MARKERGET, 1) & (1 << 3), 0L);
    }

    // A set bookmark shows its digit in the mark column, legibly, at every
    // text size: enough ink, a different picture for another digit, and
    // nothing on a line without one.
    void bookmarksShowTheirDigit_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("smallest") << int(SourceEditor::FontMin);
        QTest::newRow("start") << int(SourceEditor::StartFontSize);
        QTest::newRow("largest") << int(SourceEditor::FontMax);
    }
    void bookmarksShowTheirDigit()
    {
        QFETCH(int, points);
        Window w;
        w.editor.setFontSize(points);
        w.setText("line0\r\nline1\r\nline2");
        w.caret(0);
        QTest::keyClick(&w.editor, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
        w.caret(8);
        QTest::keyClick(&w.editor, Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier);
        w.settle();

        const QImage view = w.editor.viewport()->grab().toImage();
        const int lineHeight = int(w.editor.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
        // The mark column of a line, its darker pixels set.
        const auto ink = [&](int line) {
            QList<bool> dark;
            int count = 0;
            for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y)
                for (int x = 0; x < SourceEditor::MarksMarginWidth; ++x) {
                    const QColor c = view.pixelColor(x, y);
                    dark << (c.red() + c.green() + c.blue() < 3 * 128);
                    count += dark.last();
                }
            return std::make_pair(count, dark);
        };
        const auto one = ink(0), seven = ink(1), none = ink(2);
        QVERIFY2(one.first >= 10, qPrintable(QString::number(one.first)));
        QVERIFY2(seven.first >= 10, qPrintable(QString::number(seven.first)));
        QVERIFY(one.second != seven.second);
        QCOMPARE(none.first, 0);
    }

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

    void insertTogglesOvertypeAndCaret()
    {
        Window w;
        w.setText("abc");
        w.caret(0);
        QTest::keyClick(&w.editor, Qt::Key_Insert);
        QTest::keyClicks(&w.editor, "X");
        QCOMPARE(w.text(), QByteArray("Xbc"));
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETCARETSTYLE), long(QsciScintillaBase::CARETSTYLE_BLOCK));
        QTest::keyClick(&w.editor, Qt::Key_Insert);
        QTest::keyClicks(&w.editor, "Y");
        QCOMPARE(w.text(), QByteArray("XYbc"));
    }

    void typedWordIsUndoneInOneStep()
    {
        Window w;
        w.setText("BEGIN\r\n");
        w.caret(7);
        QTest::keyClicks(&w.editor, "print");
        QCOMPARE(w.text(), QByteArray("BEGIN\r\nprint"));
        QVERIFY(w.editor.isDocumentModified());
        QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.text(), QByteArray("BEGIN\r\n"));
        QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.text(), QByteArray("BEGIN\r\nprint"));
    }

    void autoIndentKeepsTheLeadingSpace()
    {
        Window w;
        w.setText("    x");
        w.caret(5);
        QTest::keyClick(&w.editor, Qt::Key_Return);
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
        QTest::keyClicks(&w.editor, "yz");
        QTest::keyClick(&w.editor, Qt::Key(key), modifiers);
        QCOMPARE(w.text(), QByteArray("  xyz\r\n  "));
        QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.text(), QByteArray("  xyz"));
        QCOMPARE(w.caretPos(), 5);
        QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.text(), QByteArray("  xyz\r\n  "));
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
        QTest::newRow("OD to the loop's first line")
            << a68 << QByteArray("  FOR i\r\n      TO n DO\r\n    x\r\n    ") << "OD"
            << QByteArray("  FOR i\r\n      TO n DO\r\n    x\r\n  OD");
        QTest::newRow("OUT") << a68 << QByteArray("CASE i IN\r\n    a,\r\n    ") << "OUT"
                             << QByteArray("CASE i IN\r\n    a,\r\nOUT");
        QTest::newRow("OUSE") << a68 << QByteArray("CASE i IN\r\n    a\r\n    ") << "OUSE"
                              << QByteArray("CASE i IN\r\n    a\r\nOUSE");
        QTest::newRow("ESAC after OUT") << a68 << QByteArray("  CASE i IN a\r\n  OUT\r\n    b\r\n    ") << "ESAC"
                                        << QByteArray("  CASE i IN a\r\n  OUT\r\n    b\r\n  ESAC");
        QTest::newRow(")") << a68 << QByteArray("x := (a,\r\n      b\r\n      ") << ")"
                           << QByteArray("x := (a,\r\n      b\r\n)");
        QTest::newRow("]") << a68 << QByteArray("  [] INT r = [\r\n    1, 2\r\n    ") << "]"
                           << QByteArray("  [] INT r = [\r\n    1, 2\r\n  ]");
        QTest::newRow("to a deeper opener") << a68 << QByteArray("    BEGIN\r\n") << "END"
                                               << QByteArray("    BEGIN\r\n    END");
        QTest::newRow("FI grown into FILE goes back") << a68 << QByteArray("IF a THEN\r\n    ") << "FILE f"
                                                      << QByteArray("IF a THEN\r\n    FILE f");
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
        QCOMPARE(w.caretPos(), int(w.text().size()));
    }

    // Line widths in columns: tabs to the next multiple of 4, a UTF-8
    // character one column, capped; the widest follows lines taken out.
    void lineWidths_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QByteArray>("removed");
        QTest::addColumn<int>("widest");
        QTest::newRow("plain") << QByteArray("ab\r\nabcd\r\na") << QByteArray() << 4;
        QTest::newRow("tab to column 4, then 1") << QByteArray("a\tb") << QByteArray() << 5;
        QTest::newRow("tabs") << QByteArray("\t\t") << QByteArray() << 8;
        QTest::newRow("UTF-8 é counts once") << QByteArray("\xc3\xa9\xc3\xa9x") << QByteArray() << 3;
        QTest::newRow("LF, CR and CR LF ends") << QByteArray("abc\nab\rabcde\r\nx") << QByteArray() << 5;
        QTest::newRow("capped") << QByteArray(5000, 'x') + "\r\nab" << QByteArray() << 1024;
        QTest::newRow("widest taken out") << QByteArray("ab\r\nabcd\r\nabc") << QByteArray("abcd\r\n") << 3;
        QTest::newRow("one of two widest taken out")
            << QByteArray("abcd\r\nabcd\r\nab") << QByteArray("abcd\r\n") << 4;
        QTest::newRow("all taken out") << QByteArray("abc\r\n") << QByteArray("abc") << 0;
    }

    void lineWidths()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QByteArray, removed);
        LineWidths widths(1024, 4);
        widths.add(lines);
        widths.remove(removed);
        QTEST(widths.widest(), "widest");
    }

    // The horizontal scroll range follows the longest line: deleting the
    // line that made the view scroll sideways brings the line starts back.
    void horizontalScrollFollowsTheLongestLine()
    {
        Window w;
        w.setText("short\r\n" + QByteArray(300, 'x') + "\r\nend");
        QScrollBar* bar = w.editor.horizontalScrollBar();
        w.settle();
        const int longRange = bar->maximum();
        QVERIFY(longRange > 0);
        w.caret(7 + 300);
        w.settle();
        QVERIFY(w.editor.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET) > 0);
        QTest::keyClick(&w.editor, Qt::Key_Y, Qt::ControlModifier);
        w.settle();
        QCOMPARE(w.text(), QByteArray("short\r\nend"));
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0L);
        QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier);
        w.settle();
        QCOMPARE(bar->maximum(), longRange);
        // Typing makes a line longer and the range with it.
        w.caret(5);
        QTest::keyClicks(&w.editor, QString(400, QLatin1Char('y')));
        w.settle();
        QVERIFY(bar->maximum() > longRange);
        // A new text brings its own range; no line is scrolled past 1024 columns.
        w.setText(QByteArray(3000, 'z'));
        w.settle();
        const int column = int(w.editor.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, QsciScintillaBase::STYLE_DEFAULT, "M"));
        QCOMPARE(bar->maximum() + bar->pageStep(), 1025 * column);
    }

    // After any run of edits and undos the range is that of counting the
    // whole text afresh: each edit recounts exactly the lines it touched.
    void scrollRangeAfterRandomEdits()
    {
        Window w;
        w.setText("BEGIN\r\n  x\r\nEND\r\n");
        const long column = w.editor.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, QsciScintillaBase::STYLE_DEFAULT, "M");
        const QByteArray pieces[] = {"\r\n", "\r", "\n", "abc", "\t", QByteArray(40, 'w'), "\xc3\xa9", "x\r\ny\r\n"};
        QRandomGenerator random(24);
        for (int step = 0; step < 400; ++step) {
            const long length = long(w.editor.byteLength());
            const long at = long(random.bounded(int(length) + 1));
            const int action = random.bounded(10);
            if (action < 5) {
                const QByteArray& piece = pieces[random.bounded(int(std::size(pieces)))];
                w.editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, at, piece.constData());
            } else if (action < 9 && at < length) {
                w.editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, at,
                                       long(random.bounded(int(std::min(length - at, 60L))) + 1));
            } else if (action == 9) {
                w.editor.undo();
            }
            w.editor.flushChangeBars();
            w.settle();
            LineWidths fresh(1024, 4);
            fresh.add(w.editor.bytes());
            QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTH), (fresh.widest() + 1) * column);
        }
    }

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

    void caretGoesPastTheLineEnd()
    {
        Window w;
        w.setText("ab\r\nabcdef");
        w.caret(9);  // column 5 of line 1
        QTest::keyClick(&w.editor, Qt::Key_Up);
        QTest::keyClicks(&w.editor, "x");
        QCOMPARE(w.text(), QByteArray("ab   x\r\nabcdef"));
    }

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

    void fontSizeStaysWithinLimits()
    {
        SourceEditor editor;
        QCOMPARE(editor.fontSize(), 11);
        editor.setFontSize(40);
        QCOMPARE(editor.fontSize(), SourceEditor::FontMax);
        editor.setFontSize(1);
        QCOMPARE(editor.fontSize(), SourceEditor::FontMin);
        editor.setFontSize(12);
        QCOMPARE(int(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, QsciLexerJava::Keyword)), 12);
    }

    void gutterHasFiveParts()
    {
        SourceEditor editor;
        QCOMPARE(editor.margins(), 5);
        QCOMPARE(editor.marginWidth(SourceEditor::MarksMargin), 24);
        QCOMPARE(editor.marginWidth(SourceEditor::ChangesMargin), 4);
        QCOMPARE(editor.marginWidth(SourceEditor::SeparatorMargin), 2);
        QCOMPARE(editor.marginWidth(SourceEditor::FoldMargin), 10);
        const int narrow = editor.marginWidth(SourceEditor::LineNumberMargin);
        QByteArray many;
        for (int i = 0; i < 1000; ++i)
            many += "x\r\n";
        editor.setDocumentText(many, true);
        QVERIFY(editor.marginWidth(SourceEditor::LineNumberMargin) > narrow);
    }

    void modifiedFlag()
    {
        SourceEditor editor;
        QVERIFY(!editor.isDocumentModified());
        editor.setDocumentModified(true);
        QVERIFY(editor.isDocumentModified());
        editor.setDocumentModified(false);
        QVERIFY(!editor.isDocumentModified());
        editor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1, "x");
        QVERIFY(editor.isDocumentModified());
    }

    // ---- The Algol 68 highlighter ----

    void algol68Highlighting_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("word");  // the piece looked at
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("ESAC is bold") << QByteArray("CASE i IN 1 OUT 2 ESAC") << QByteArray("ESAC") << true << false;
        QTest::newRow("a mode word is bold") << QByteArray("REF INT x") << QByteArray("INT") << true << false;
        QTest::newRow("lower-case int is not") << QByteArray("int x") << QByteArray("int") << false << false;
        QTest::newRow("# comment # is italic") << QByteArray("x # a note # y") << QByteArray("note") << false << true;
        QTest::newRow("CO comment CO is italic") << QByteArray("x CO a note CO y") << QByteArray("note") << false << true;
        QTest::newRow("after the comment") << QByteArray("x CO a note CO yes") << QByteArray("yes") << false << false;
        QTest::newRow("// is no comment") << QByteArray("a // b") << QByteArray("b") << false << false;
        QTest::newRow("comment over lines, last line")
            << QByteArray("COMMENT one\r\ntwo\r\nthree COMMENT four") << QByteArray("three") << false << true;
        QTest::newRow("COMMENT closes, the word after is plain")
            << QByteArray("COMMENT one\r\ntwo\r\nthree COMMENT four") << QByteArray("four") << false << false;
    }
    void algol68Highlighting()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, word);
        Window w;
        w.editor.setHighlighting(SourceEditor::Highlighting::Algol68);
        w.setText(text);
        const int pos = int(text.lastIndexOf(word));
        for (int i = pos; i < pos + word.size(); ++i) {
            QTEST(w.boldAt(i), "bold");
            QTEST(w.italicAt(i), "italic");
        }
    }

    // Switching restyles the text at once and back; the text, the caret and
    // undo stay.
    void highlightingSwitchesBothWays()
    {
        Window w;
        w.setText("WHILE while # c #");
        w.caret(17);
        QTest::keyClicks(&w.editor, "x");
        const QByteArray text = w.text();
        w.caret(3);
        QVERIFY(!w.boldAt(0) && w.boldAt(6) && !w.italicAt(15));
        w.editor.setHighlighting(SourceEditor::Highlighting::Algol68);
        QVERIFY(w.boldAt(0) && !w.boldAt(6) && w.italicAt(15));
        w.editor.setHighlighting(SourceEditor::Highlighting::Java);
        QVERIFY(!w.boldAt(0) && w.boldAt(6) && !w.italicAt(15));
        QCOMPARE(w.text(), text);
        QCOMPARE(w.caretPos(), 3);
        QVERIFY(w.editor.isUndoAvailable());
    }

    // Styling sets fold levels, which Scintilla reports as modifications:
    // they are no edits, and leave no change bars and no modified flag.
    void algol68StylingIsNoEdit()
    {
        Window w;
        w.editor.setHighlighting(SourceEditor::Highlighting::Algol68);
        w.setText("BEGIN\r\n  IF a THEN b FI\r\nEND");
        w.editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        w.settle();
        for (int line = 0; line < 3; ++line)
            QVERIFY(!w.editor.lineHasChangeBar(line));
        QVERIFY(!w.editor.isDocumentModified());
    }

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

    // A jump lands where the user can see it, unfolding what hides it, and
    // Up and Down go on from the column it landed in. The caret starts at
    // `caret` (its column the one Up and Down keep); with `bookmarkAt`,
    // bookmark 1 is set there first; with `fold`, everything is folded
    // before the jump.
    void jumpsShowThePlaceAndKeepItsColumn_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("bookmarkAt");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("fold");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("landing");
        QTest::addColumn<int>("afterDown");
        const int C = Qt::ControlModifier, S = Qt::ShiftModifier;
        // Line 1 starts at 7, line 2 at 19.
        const QByteArray clause = "BEGIN\r\n  INT abc;\r\n  SKIP\r\nEND";
        QTest::newRow("bookmark in a folded clause")
            << clause << 13 << 0 << true << int(Qt::Key_1) << C << 13 << 25;
        QTest::newRow("bookmark, nothing folded") << clause << 13 << 0 << false << int(Qt::Key_1) << C << 13 << 25;
        QTest::newRow("bracket partner") << QByteArray("(a\r\n   b)\r\nxyzw") << -1 << 0 << false << int(Qt::Key_B)
                                         << (C | S) << 8 << 15;
        QTest::newRow("keyword partner") << QByteArray("IF a\r\nTHEN b\r\n      FI;\r\nSKIP SKIP") << -1 << 0
                                         << false << int(Qt::Key_B) << (C | S) << 20 << 31;
    }

    void jumpsShowThePlaceAndKeepItsColumn()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, bookmarkAt);
        QFETCH(int, landing);
        Window w;
        w.setText(text);
        w.editor.setHighlighting(SourceEditor::Highlighting::Algol68);
        if (bookmarkAt >= 0) {
            w.caret(bookmarkAt);
            QTest::keyClick(&w.editor, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
        }
        QFETCH(int, caret);
        QFETCH(bool, fold);
        w.caret(caret);
        if (fold) {
            QTest::keyClick(&w.editor, Qt::Key_1, Qt::AltModifier | Qt::ShiftModifier);
            QVERIFY(!w.editor.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 1));
        }
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QTest::keyClick(&w.editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w.caretPos(), landing);
        const long line = w.editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, landing);
        QVERIFY(w.editor.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line));
        QTest::keyClick(&w.editor, Qt::Key_Down);
        QTEST(w.caretPos(), "afterDown");
    }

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

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
