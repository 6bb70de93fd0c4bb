// What an assistive tool reads of the editor.
#include "editorwindow.h"

#include <QAccessible>

class TestEditorAccessibility : public QObject {
    Q_OBJECT

private slots:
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

    // A caret or a selection the tool puts inside folded text opens the
    // folds over it, as the editor's own jumps do: what the tool reads out
    // can be seen.
    void whatTheToolSelectsIsShown_data()
    {
        QTest::addColumn<QByteArray>("from");  // the selection's start; the caret alone when there is no "to"
        QTest::addColumn<QByteArray>("to");
        // The lines that come into view; a fold keeps its closing word in view.
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("caret in the inner fold") << QByteArray("b;") << QByteArray() << QList<int>{1, 2, 3, 4};
        QTest::newRow("caret on the outer fold's body") << QByteArray("SKIP") << QByteArray() << QList<int>{1, 3, 4};
        QTest::newRow("selection from one into the other") << QByteArray("SKIP") << QByteArray("END")
                                                           << QList<int>{1, 3, 4};
        QTest::newRow("caret on a line in view") << QByteArray("BEGIN") << QByteArray() << QList<int>{};
    }

    void whatTheToolSelectsIsShown()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QList<int>, shown);
        Window w;
        const QByteArray source = "BEGIN\r\n"     // 0
                                  "  IF a THEN\r\n" // 1
                                  "    b;\r\n"     // 2
                                  "    c FI;\r\n"  // 3
                                  "  SKIP\r\n"     // 4
                                  "END";            // 5
        w.setText(source);
        w.editor.setHighlighting(SourceEditor::Highlighting::Algol68);
        w.editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        for (long header : {1L, 0L})  // the IF, then the BEGIN round it
            w.editor.SendScintilla(QsciScintillaBase::SCI_FOLDLINE, header, QsciScintillaBase::SC_FOLDACTION_CONTRACT);
        const auto visible = [&](int line) {
            return w.editor.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line) != 0;
        };
        for (int line = 1; line <= 4; ++line)
            QVERIFY(!visible(line));
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&w.editor)->textInterface();
        // The text is ASCII: offsets and positions are the same.
        const int start = int(source.indexOf(from));
        if (to.isEmpty()) {
            text->setCursorPosition(start);
            QCOMPARE(w.caretPos(), start);
        } else {
            const int end = int(source.indexOf(to)) + int(to.size());
            text->setSelection(0, start, end);
            QCOMPARE(w.editor.selectionStartPos(), start);
            QCOMPARE(w.editor.selectionEndPos(), end);
            QCOMPARE(w.caretPos(), end);
        }
        for (int line = 1; line <= 4; ++line)
            QCOMPARE(visible(line), shown.contains(line));
        QVERIFY(visible(0) && visible(5));
    }
};

QTEST_MAIN(TestEditorAccessibility)
#include "tst_editor_accessibility.moc"
