// The output view alone: the streams in order and each in its style, a
// bounded tail with a first line that tells what went, a flood that never
// makes one step long, and cuts that never split a character.
#include "editor/outputview.h"

#include <QTest>

namespace {

int styleAt(OutputView& view, int position)
{
    return int(view.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position));
}

}  // namespace

class TestOutputView : public QObject {
    Q_OBJECT

private slots:
    void streamsInOrderWithTheirStyles()
    {
        OutputView view;
        view.append(OutputView::Kind::Output, "out ");
        view.append(OutputView::Kind::Error, "err\n");
        view.append(OutputView::Kind::Input, "typed\n");
        view.append(OutputView::Kind::Output, "half");
        view.note(QStringLiteral("[the end]"));
        QCOMPARE(view.text(), QByteArray("out err\ntyped\nhalf\n[the end]\n"));
        QCOMPARE(styleAt(view, 0), int(OutputView::Kind::Output));
        QCOMPARE(styleAt(view, 4), int(OutputView::Kind::Error));
        QCOMPARE(styleAt(view, 8), int(OutputView::Kind::Input));
        QCOMPARE(styleAt(view, 19), int(OutputView::Kind::Note));
        view.clear();
        QCOMPARE(view.text(), QByteArray());
    }

    // Past the tail's bytes or lines, the oldest whole lines go, and the
    // first line says how much; the newest output is always there.
    void boundedTail_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("count");
        QTest::newRow("long lines, past the bytes") << QByteArray(999, 'x') + '\n' << 30000;
        QTest::newRow("short lines, past the lines") << QByteArray("ab\n") << 300000;
    }
    void boundedTail()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, count);
        OutputView view;
        for (int i = 0; i < count; ++i) {
            view.append(OutputView::Kind::Output, line);
            if (i % 2000 == 0)
                view.flush();
        }
        view.append(OutputView::Kind::Output, "last\n");
        while (view.pendingBytes() > 0)
            view.flush();
        const QByteArray text = view.text();
        QVERIFY(text.size() <= OutputView::TailBytes + 200);
        QVERIFY(text.count('\n') <= OutputView::TailLines + 2);
        QVERIFY(text.startsWith("[Earlier output was dropped: "));
        QVERIFY(text.endsWith(line + "last\n"));
        QVERIFY(view.droppedBytes() > 0);
        const qsizetype firstLineEnd = text.indexOf('\n');
        QCOMPARE(text.mid(firstLineEnd + 1, line.size()), line);  // whole lines only
    }

    // More than the tail arrives before the window shows any: only the
    // newest of it is shown, and one flush is never more than FlushBytes.
    void floodBeforeAnyFlush()
    {
        OutputView view;
        view.append(OutputView::Kind::Output, "old\n");
        view.flush();
        const QByteArray piece(1 << 20, 'y');
        for (int i = 0; i < 25; ++i)
            view.append(OutputView::Kind::Error, piece);
        QVERIFY(view.pendingBytes() <= OutputView::TailBytes);
        const qsizetype before = view.text().size();
        view.flush();
        // The flush's bytes, the breaks of their long lines, and the note.
        QVERIFY(view.text().size() - before <= OutputView::FlushBytes + OutputView::FlushBytes / OutputView::MaxLineBytes + 200);
        while (view.pendingBytes() > 0)
            view.flush();
        QByteArray text = view.text();
        QVERIFY(!text.contains("old\n"));
        QVERIFY(text.startsWith("[Earlier output was dropped: "));
        text.remove(0, text.indexOf('\n') + 1);
        QVERIFY(text.replace('\n', "").endsWith(piece));
    }

    // What a flood drops takes the half-written line shown before it along:
    // the newest lines are not broken short as if they went on from it.
    void floodAfterAHalfWrittenLine()
    {
        OutputView view;
        view.append(OutputView::Kind::Output, QByteArray(OutputView::MaxLineBytes - 6, 'h'));
        view.flush();
        // Lines few enough for the tail's line bound to leave them all.
        const QByteArray line = QByteArray(999, 'z') + '\n';
        const QByteArray piece = line.repeated((1 << 20) / line.size() + 1);
        const int pieces = 25;
        for (int i = 0; i < pieces; ++i)
            view.append(OutputView::Kind::Output, piece);
        while (view.pendingBytes() > 0)
            view.flush();
        QByteArrayList lines = view.text().split('\n');
        QVERIFY(lines.takeFirst().startsWith("[Earlier output was dropped: "));
        QCOMPARE(lines.takeLast(), QByteArray());
        // What is left of the line the drop cut into, then whole lines.
        const qsizetype dropped = pieces * piece.size() - OutputView::TailBytes;
        QCOMPARE(lines.first(), QByteArray(line.size() - dropped % line.size() - 1, 'z'));
        for (qsizetype i = 1; i < lines.size(); ++i)
            QCOMPARE(lines[i].size(), line.size() - 1);
    }

    // A flush that stops inside a UTF-8 sequence goes back to its start.
    void cutsKeepCharactersWhole()
    {
        OutputView view;
        QByteArray text;
        while (text.size() < OutputView::FlushBytes - 100)
            text += QByteArray(99, 'a') + '\n';
        text += QByteArray(OutputView::FlushBytes - 1 - text.size(), 'b');
        text += "\xc3\xa4tail";
        view.append(OutputView::Kind::Output, text);
        view.flush();
        QVERIFY(view.text().endsWith("b"));
        view.flush();
        QVERIFY(view.text().endsWith("b\xc3\xa4tail"));
    }

    // A line past MaxLineBytes shows as several, broken between
    // characters, also when it comes in pieces.
    void longLinesAreBroken_data()
    {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QList<int>>("lineLengths");
        const qsizetype max = OutputView::MaxLineBytes;
        QTest::newRow("one long line") << QByteArrayList{QByteArray(2 * max + 10, 'x') + '\n'}
                                       << QList<int>{int(max), int(max), 10};
        QTest::newRow("a long line in pieces")
            << QByteArrayList{QByteArray(max - 1, 'x'), "yy", QByteArray(max, 'z')} << QList<int>{int(max), int(max), 1};
        QTest::newRow("a character across the break")
            << QByteArrayList{QByteArray(max - 1, 'x') + "\xc3\xa4" + "z\n"} << QList<int>{int(max - 1), 3};
        QTest::newRow("short lines stay as they are") << QByteArrayList{"a\nbb\n", "ccc"} << QList<int>{1, 2, 3};
    }
    void longLinesAreBroken()
    {
        QFETCH(QByteArrayList, pieces);
        OutputView view;
        for (const QByteArray& piece : pieces) {
            view.append(OutputView::Kind::Output, piece);
            view.flush();
        }
        QByteArray text = view.text();
        if (text.endsWith('\n'))
            text.chop(1);
        QList<int> lengths;
        for (const QByteArray& line : text.split('\n'))
            lengths << int(line.size());
        QTEST(lengths, "lineLengths");
        QCOMPARE(text.replace('\n', ""), pieces.join().replace('\n', ""));
    }
};

QTEST_MAIN(TestOutputView)
#include "tst_outputview.moc"
