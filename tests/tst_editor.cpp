// The source editor itself: highlighting and its switch, Tab and focus,
// undo, the caret past the line end, the font size limits, the gutter, the
// modified flag, and jumps that show the place they land on.
#include "editor/documentloader.h"
#include "editor/lexers/javalexer.h"
#include "editorwindow.h"

namespace {

// Whether any of the editor's styles asks for a bold (or an italic) face.
bool anyStyle(SourceEditor& editor, bool italic)
{
    // Weights run on a scale where 400 is normal, so only a style above 400 counts as bold. Italic
    // is a plain flag, and anything but 0 means yes.
    for (int style = 0; style < 128; ++style) {
        // QScintilla stores exact weights as negative numbers.
        const bool has = italic ? editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, style) != 0
                                : qAbs(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETWEIGHT, style)) > 400;
        // One such style is enough to show that the face was asked for, whether or not any text
        // uses that style.
        if (has)
            return true;
    }
    return false;
}

}  // namespace

// Tests of the editor widget, each building its own Window or bare SourceEditor, so no state
// passes from one to the next and they can run in any order. Most set a text, act through real key
// events or raw Scintilla messages, and then read the result back from Scintilla, which shows what
// the control holds and not just what the wrapper remembers. Positions are byte offsets, and each
// line end CR LF takes two of them.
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
        // The comment opens two lines above the word looked at, so its state has to be carried
        // over both line ends.
        QTest::newRow("block comment, last line")
            << QByteArray("a /* one\r\ntwo\r\nthree */ four") << QByteArray("three") << false << true;
        QTest::newRow("after a block comment")
            << QByteArray("a /* one\r\ntwo\r\nthree */ four") << QByteArray("four") << false << false;
        // The # signs that enclose an Algol comment mean nothing to this highlighter. The same
        // kind of text is expected in italics in algol68Highlighting_data.
        QTest::newRow("Algol comment is plain") << QByteArray("x # a comment # y") << QByteArray("comment") << false
                                                << false;
        QTest::newRow("plain identifier") << QByteArray("BEGIN print (x) END") << QByteArray("print") << false
                                          << false;
        // The word looked at is the `if` at byte 15, on the line after the one that starts with #.
        // That line's style must end with it and leave the keyword bold.
        QTest::newRow("keyword in a #-line") << QByteArray("#Program:   #\r\nif") << QByteArray("if") << true
                                             << false;
    }

    void highlighting()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, word);
        Window w;
        w.setText(text);
        // This takes the first occurrence, so a row's word must not stand earlier in its text as
        // well.
        const int pos = int(text.indexOf(word));
        // Every byte of the word is checked, so a style that starts late or stops early fails too.
        for (int i = pos; i < pos + word.size(); ++i) {
            QTEST(w.boldAt(i), "bold");
            QTEST(w.italicAt(i), "italic");
        }
    }

    void everythingIsBlackOnWhite()
    {
        Window w;
        w.setText("while /* c */ \"s\" 12 x");
        // The text holds a keyword, a comment, a string, a number and an identifier, so walking
        // over each byte meets the style of each kind. Styles that this text doesn't use are not
        // checked.
        for (int pos = 0; pos < int(w.editor.byteLength()); ++pos) {
            const int style = w.styleAt(pos);
            // Scintilla packs colours with red in the lowest byte, but black and white read the
            // same in either order.
            QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style), 0L);
            QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, style), 0xFFFFFFL);
        }
    }

    // Each face is a font file to load before the window can show: an
    // editor never painted and still empty asks for the regular one alone,
    // and has the others before any text of its is drawn.
    void facesComeWithTheFirstPaintOrText_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<SourceEditor::Highlighting>("highlighting");
        QTest::addColumn<bool>("faces");
        // Seven ways to treat a new editor, each under both highlighters, make 14 rows. `faces` is
        // the expected answer for bold and italic alike.
        for (const auto h : {SourceEditor::Highlighting::Java, SourceEditor::Highlighting::Algol68}) {
            const char* name = h == SourceEditor::Highlighting::Java ? "java" : "algol 68";
            QTest::addRow("%s, nothing yet", name) << "nothing" << h << false;
            QTest::addRow("%s, a font size", name) << "size" << h << false;
            QTest::addRow("%s, typed", name) << "typed" << h << true;
            QTest::addRow("%s, set", name) << "set" << h << true;
            QTest::addRow("%s, opened", name) << "opened" << h << true;
            QTest::addRow("%s, opened empty", name) << "opened empty" << h << false;
            QTest::addRow("%s, painted", name) << "painted" << h << true;
        }
    }

    void facesComeWithTheFirstPaintOrText()
    {
        QFETCH(QString, how);
        QFETCH(SourceEditor::Highlighting, highlighting);
        SourceEditor editor;
        editor.setHighlighting(highlighting);
        // Bold in both highlighters, then a comment in each of them.
        const QByteArray text = "while BEGIN # c # /* c */";
        if (how == "size") {
            // A new size goes to the styles but must not bring in the other faces, since there is
            // still nothing to draw.
            editor.setFontSize(14);
        } else if (how == "typed") {
            // This goes straight to Scintilla, past setDocumentText and the loader, so the faces
            // must also come when text arrives by neither of those.
            editor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, text.size(), text.constData());
        } else if (how == "set") {
            editor.setDocumentText(text, true);
        } else if (how.startsWith("opened")) {
            DocumentLoader loader(editor);
            // For "opened empty" nothing is appended and finish() runs alone. Opening an empty
            // file must leave the editor with the regular face.
            if (how == "opened")
                loader.append(text);
            loader.finish(true);
        } else if (how == "painted") {
            editor.show();
            QVERIFY(QTest::qWaitForWindowExposed(&editor));
            // repaint() paints before it returns, without going through the event loop. That
            // leaves a moment to see that the paint itself has not yet asked for the faces.
            editor.viewport()->repaint();
            // The faces come after that paint reaches the screen.
            QVERIFY(!anyStyle(editor, false));
            // Runs the work that the paint put off, after which bold and italic must both be
            // there.
            QCoreApplication::processEvents();
        }
        QTEST(anyStyle(editor, false), "faces");
        QTEST(anyStyle(editor, true), "faces");
        // Only the typed, set and opened rows have text to look at. The painted editor is still
        // empty.
        if (editor.byteLength() > 0) {
            // The first word in the highlighter's bold, at once.
            editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
            // `while` at 0 is the Java keyword and BEGIN at 6 the Algol one. Each is plain under
            // the other highlighter.
            const int at = highlighting == SourceEditor::Highlighting::Java ? 0 : int(text.indexOf("BEGIN"));
            const long style = editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, at);
            QVERIFY(qAbs(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETWEIGHT, style)) > 400);
        }
        // Kept through a switch of highlighter.
        editor.setHighlighting(highlighting == SourceEditor::Highlighting::Java ? SourceEditor::Highlighting::Algol68
                                                                                : SourceEditor::Highlighting::Java);
        // This holds both ways: faces already there are set on the new highlighter's styles too,
        // and an editor that had none gains none by the switch.
        QTEST(anyStyle(editor, false), "faces");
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
        // The ClickFocus policy keeps out Tab but not a call to setFocus(), which gets the focus
        // back for the next step.
        w.editor.setFocus();
        // Qt reports Shift+Tab as the key Backtab with Shift held, so both are sent.
        QTest::keyClick(&w.editor, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(w.before.hasFocus());
    }

    void tabIsFourColumnsWide()
    {
        Window w;
        w.setText("\tx");
        // Position 1 is just after the tab character, so its column is the tab's width.
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, 1), 4L);
    }

    void typedWordIsUndoneInOneStep()
    {
        Window w;
        w.setText("BEGIN\r\n");
        // 7 is the end of the text, after the five letters of BEGIN and its CR LF.
        w.caret(7);
        QTest::keyClicks(&w.editor, "print");
        QCOMPARE(w.text(), QByteArray("BEGIN\r\nprint"));
        QVERIFY(w.editor.isDocumentModified());
        // Five key presses went in, and a single Ctrl+Z must take out all five. Ctrl+Shift+Z then
        // brings them back together.
        QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.text(), QByteArray("BEGIN\r\n"));
        QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.text(), QByteArray("BEGIN\r\nprint"));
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

    void fontSizeStaysWithinLimits()
    {
        SourceEditor editor;
        QCOMPARE(editor.fontSize(), 11);
        editor.setFontSize(40);
        QCOMPARE(editor.fontSize(), SourceEditor::FontMax);
        editor.setFontSize(1);
        QCOMPARE(editor.fontSize(), SourceEditor::FontMin);
        editor.setFontSize(12);
        // The size is read from the keyword style itself, which shows that it reached the
        // highlighter's styles and not only the value fontSize() returns.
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
        // The line number margin is the one part without a fixed width. It is measured here for an
        // empty document, then compared after 1000 line ends have made 1001 lines, whose numbers
        // need four digits.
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
        // The flag is cleared first, so that the last check can only pass because of the inserted
        // character.
        editor.setDocumentModified(false);
        QVERIFY(!editor.isDocumentModified());
        editor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1, "x");
        QVERIFY(editor.isDocumentModified());
    }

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
        // COMMENT both opens and closes, so the highlighter must remember over two line ends which
        // of the two the next one is.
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
        // Unlike highlighting(), this takes the last occurrence. It makes no difference for the
        // present rows, where the word stands once.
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
        // 17 is the end of the text. The x typed there gives undo something to keep through the
        // switches.
        w.caret(17);
        QTest::keyClicks(&w.editor, "x");
        const QByteArray text = w.text();
        w.caret(3);
        // Byte 0 is in WHILE, 6 starts `while` and 15 lies between the # signs. Each is styled the
        // opposite way by the two highlighters, so one look at the three tells which is in force.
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
        // Forces the whole text to be styled, so that the fold levels are really set before the
        // checks. Without it the test could pass because nothing had happened yet.
        w.editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        w.settle();
        for (int line = 0; line < 3; ++line)
            QVERIFY(!w.editor.lineHasChangeBar(line));
        QVERIFY(!w.editor.isDocumentModified());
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
        // The partner of the bracket at 0 is the one at 8, column 4 of the line starting at 4. The
        // last line starts at 11, so Down gives 15.
        QTest::newRow("bracket partner") << QByteArray("(a\r\n   b)\r\nxyzw") << -1 << 0 << false << int(Qt::Key_B)
                                         << (C | S) << 8 << 15;
        // From IF the jump passes THEN and lands on FI at 20, column 6 of the line starting at 14.
        // The last line starts at 25, so Down gives 31.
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
        // -1 stands for no bookmark, as in the rows that jump to a partner.
        if (bookmarkAt >= 0) {
            w.caret(bookmarkAt);
            QTest::keyClick(&w.editor, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
        }
        QFETCH(int, caret);
        QFETCH(bool, fold);
        // Setting the bookmark left the caret on it. Moving away makes the jump a real one and
        // sets the column that Up and Down keep to that of the start.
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
        // The caret position alone is not enough, since a caret can stand in a folded line that is
        // not shown.
        QVERIFY(w.editor.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line));
        QTest::keyClick(&w.editor, Qt::Key_Down);
        QTEST(w.caretPos(), "afterDown");
    }
};

// Makes the application object before any test runs, which widgets need before they can be
// created.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
