// Line widths and the horizontal scroll range that follows the longest
// line.
#include "editor/scrollrange.h"
#include "text/linewidths.h"
#include "editorwindow.h"

#include <QRandomGenerator>
#include <QScrollBar>

class TestEditorScrollRange : public QObject {
    Q_OBJECT

private slots:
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

    // A text larger than a slice is counted between the window's events;
    // an edit before the count is done recounts the lines it touches, and
    // the range is that of the whole text once it is.
    void largeTextIsCountedInSlices()
    {
        Window w;
        QByteArray text;
        const QByteArray line = QByteArray(60, 'a') + "\r\n";
        while (text.size() < 3 * ScrollRange::SliceBytes)
            text += line;
        text += QByteArray(500, 'w') + "\r\n" + line;
        w.setText(text);
        QVERIFY(!w.editor.scrollRangeCounted());
        const long column = w.editor.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, QsciScintillaBase::STYLE_DEFAULT, "M");
        w.editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "z");
        QTRY_VERIFY_WITH_TIMEOUT(w.editor.scrollRangeCounted(), 20000);
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTH), 501 * column);
        // Counted, edits recount their lines at once again (the widest is now
        // the first line, 61 columns with the "z").
        const long at = long(w.editor.byteLength()) - long(line.size()) - 502;
        w.editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, at, 500L);
        w.settle();
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTH), 62 * column);
    }

    // While typing goes on, the first count waits; once typing pauses it
    // goes on, and the range is the whole text's.
    void theCountWaitsWhileTypingGoesOn()
    {
        Window w;
        QByteArray text;
        const QByteArray line = QByteArray(60, 'a') + "\r\n";
        while (text.size() < 3 * ScrollRange::SliceBytes)
            text += line;
        text += QByteArray(300, 'w') + "\r\n";
        w.setText(text);
        for (int key = 0; key < 10; ++key) {
            w.editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "z");
            QTest::qWait(ScrollRange::TypingPauseMs / 3);
        }
        QVERIFY(!w.editor.scrollRangeCounted());
        QTRY_VERIFY_WITH_TIMEOUT(w.editor.scrollRangeCounted(), 20000);
        const long column = w.editor.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, QsciScintillaBase::STYLE_DEFAULT, "M");
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTH), 301 * column);
    }
};

QTEST_MAIN(TestEditorScrollRange)
#include "tst_editor_scrollrange.moc"
