// A document as the server holds it: lines as the protocol counts them
// (LF, CR LF, a lone CR), positions in UTF-16 units or UTF-8 bytes to byte
// offsets and back, right for non-ASCII text, surrogate pairs, tabs and
// bytes that are no UTF-8; and changes, whole or by range, checked against
// a client's own view of the text: a QString cut into lines, in which
// UTF-16 positions are plain indexes.
#include "lsp/lspdocument.h"
#include "lsp/positionencoding.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The text as a client holds it: lines of UTF-16 units, split as the
// protocol splits them.
struct ClientText {
    QString text;

    QList<qsizetype> lineStarts() const
    {
        QList<qsizetype> starts{0};
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('\n')) {
                starts << i + 1;
            } else if (text[i] == QLatin1Char('\r')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                    ++i;
                starts << i + 1;
            }
        }
        return starts;
    }
    qsizetype index(const LspPosition& p) const
    {
        const QList<qsizetype> starts = lineStarts();
        const qsizetype start = starts[p.line];
        qsizetype end = p.line + 1 < starts.size() ? starts[p.line + 1] : text.size();
        while (end > start && (text[end - 1] == QLatin1Char('\n') || text[end - 1] == QLatin1Char('\r')))
            --end;
        return std::min(start + p.character, end);
    }
};

}  // namespace

class TestLspDocument : public QObject {
    Q_OBJECT

private slots:
    void characters_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<qint64>("character");
        QTest::addColumn<qsizetype>("byte");
        QTest::addColumn<qint64>("back");  // the character the byte gives again
        const int u16 = int(PositionEncoding::Utf16);
        const int u8 = int(PositionEncoding::Utf8);
        // "é" two bytes, one unit; "𝄞" four bytes, two units (a surrogate pair).
        const QByteArray mixed = "a\xc3\xa9" "b\xf0\x9d\x84\x9e" "c";
        QTest::newRow("ASCII") << QByteArray("INT x") << u16 << qint64(4) << qsizetype(4) << qint64(4);
        QTest::newRow("a tab is one unit") << QByteArray("\tx") << u16 << qint64(1) << qsizetype(1) << qint64(1);
        QTest::newRow("after é") << mixed << u16 << qint64(2) << qsizetype(3) << qint64(2);
        QTest::newRow("before the pair") << mixed << u16 << qint64(3) << qsizetype(4) << qint64(3);
        QTest::newRow("inside the pair: its start") << mixed << u16 << qint64(4) << qsizetype(4) << qint64(3);
        QTest::newRow("after the pair") << mixed << u16 << qint64(5) << qsizetype(8) << qint64(5);
        QTest::newRow("the end") << mixed << u16 << qint64(6) << qsizetype(9) << qint64(6);
        QTest::newRow("past the end: the end") << mixed << u16 << qint64(60) << qsizetype(9) << qint64(6);
        QTest::newRow("UTF-8: bytes") << mixed << u8 << qint64(8) << qsizetype(8) << qint64(8);
        QTest::newRow("UTF-8: inside é, its start") << mixed << u8 << qint64(2) << qsizetype(1) << qint64(1);
        QTest::newRow("a stray byte is one unit") << QByteArray("a\x80z") << u16 << qint64(2) << qsizetype(2)
                                                  << qint64(2);
        QTest::newRow("a cut-off sequence is one unit a byte") << QByteArray("\xe2\x82z") << u16 << qint64(2)
                                                               << qsizetype(2) << qint64(2);
        QTest::newRow("an overlong form is one unit a byte") << QByteArray("\xc0\xafz") << u16 << qint64(1)
                                                             << qsizetype(1) << qint64(1);
        QTest::newRow("an encoded surrogate is one unit a byte") << QByteArray("\xed\xa0\x80z") << u16 << qint64(3)
                                                                 << qsizetype(3) << qint64(3);
    }

    void characters()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, encoding);
        QFETCH(qint64, character);
        QFETCH(qsizetype, byte);
        QFETCH(qint64, back);
        QCOMPARE(byteAtCharacter(line, character, PositionEncoding(encoding)), byte);
        QCOMPARE(charactersBefore(line, byte, PositionEncoding(encoding)), back);
    }

    void lines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("LF") << QByteArray("a\nbc\n") << QList<QByteArray>{"a", "bc", ""};
        QTest::newRow("CR LF") << QByteArray("a\r\nbc") << QList<QByteArray>{"a", "bc"};
        QTest::newRow("a lone CR") << QByteArray("a\rb\r") << QList<QByteArray>{"a", "b", ""};
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QList<QByteArray>{"a", "", "b"};
        QTest::newRow("empty") << QByteArray() << QList<QByteArray>{""};
    }

    void lines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<QByteArray>, lines);
        const LspDocument d(QStringLiteral("file:///t.a68"), 1, text);
        QCOMPARE(d.lineCount(), int(lines.size()));
        for (int i = 0; i < d.lineCount(); ++i) {
            QCOMPARE(d.lineText(i).toByteArray(), lines[i]);
            QCOMPARE(d.lineAt(d.lineStart(i)), i);
        }
        QCOMPARE(d.lineAt(text.size()), int(lines.size()) - 1);
    }

    // A position past a line's end stays before its CR LF; past the last
    // line it is the end of the text.
    void clamping()
    {
        const LspDocument d(QStringLiteral("file:///t.a68"), 1, "ab\r\ncd");
        QCOMPARE(d.offsetAt({0, 99}, PositionEncoding::Utf16), qsizetype(2));
        QCOMPARE(d.offsetAt({1, 1}, PositionEncoding::Utf16), qsizetype(5));
        QCOMPARE(d.offsetAt({7, 0}, PositionEncoding::Utf16), qsizetype(6));
        QCOMPARE(d.positionAt(3, PositionEncoding::Utf16), (LspPosition{0, 2}));
        QCOMPARE(d.positionAt(99, PositionEncoding::Utf16), (LspPosition{1, 2}));
    }

    // Random edits by range, as a client would send them after its own
    // edits, keep the server's text the client's, in both encodings; the
    // edit's lines are those it took and gave.
    void changesFollowTheClient_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("UTF-16") << int(PositionEncoding::Utf16);
        QTest::newRow("UTF-8") << int(PositionEncoding::Utf8);
    }

    void changesFollowTheClient()
    {
        QFETCH(int, encoding);
        const PositionEncoding enc = PositionEncoding(encoding);
        const QStringList pieces{QStringLiteral("BEGIN"), QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("\n"),
                                 QStringLiteral("\r\n"), QStringLiteral("\r"), QString::fromUtf8("\xc3\xa9"),
                                 QString::fromUtf8("\xf0\x9d\x84\x9e"), QString::fromUtf8("\xe2\x82\xac"),
                                 QStringLiteral("x;")};
        QRandomGenerator random(68);
        ClientText client;
        LspDocument server(QStringLiteral("file:///t.a68"), 1, QByteArray());
        for (int step = 0; step < 3000; ++step) {
            // A range in the client's lines, its ends on whole characters.
            const QList<qsizetype> starts = client.lineStarts();
            const auto somewhere = [&] {
                const qint64 line = random.bounded(int(starts.size()));
                LspPosition p{line, random.bounded(12)};
                qsizetype i = client.index(p);
                if (i > 0 && i < client.text.size() && client.text[i].isLowSurrogate())
                    --i;
                const qsizetype start = starts[line];
                p.character = i - start;
                return p;
            };
            LspPosition a = somewhere();
            LspPosition b = somewhere();
            if (client.index(b) < client.index(a))
                std::swap(a, b);
            QString inserted;
            for (int n = random.bounded(4); n > 0; --n)
                inserted += pieces[random.bounded(int(pieces.size()))];
            // A lone CR before an inserted LF would join them into one line end
            // on the client's side as on ours; kept, both must agree.
            const qsizetype from = client.index(a);
            const qsizetype to = client.index(b);

            LspRange range{a, b};
            if (enc == PositionEncoding::Utf8) {
                // The same places counted in bytes.
                const auto bytes = [&](const LspPosition& p) {
                    const QString line = client.text.mid(starts[p.line], p.character);
                    return LspPosition{p.line, line.toUtf8().size()};
                };
                range = {bytes(a), bytes(b)};
            }
            QList<QByteArray> before;
            for (int line = 0; line < server.lineCount(); ++line)
                before << server.lineText(line).toByteArray();
            const ByteEdit edit = server.change(range, inserted.toUtf8(), enc);
            client.text.replace(from, to - from, inserted);
            QCOMPARE(server.text(), client.text.toUtf8());
            QCOMPARE(server.lineCount(), int(client.lineStarts().size()));
            // The lines found after the edit are those of the text read afresh.
            const LspDocument fresh(server.uri(), 1, server.text());
            QCOMPARE(server.lineCount(), fresh.lineCount());
            for (int line = 0; line < fresh.lineCount(); ++line)
                QCOMPARE(server.lineStart(line), fresh.lineStart(line));
            // What a line that follows the edit relies on: the lines above
            // it are as they were, and those below it are those below it
            // before, moved by the lines it took and gave.
            QCOMPARE(edit.lastLineAfter - edit.lastLineBefore, server.lineCount() - int(before.size()));
            for (int line = 0; line < edit.firstLine; ++line)
                QCOMPARE(server.lineText(line).toByteArray(), before[line]);
            for (int line = edit.lastLineBefore + 1; line < before.size(); ++line)
                QCOMPARE(server.lineText(line + edit.lastLineAfter - edit.lastLineBefore).toByteArray(), before[line]);
        }
        // And every position there is maps to a byte and back.
        const QList<qsizetype> starts = client.lineStarts();
        for (int line = 0; line < server.lineCount(); ++line) {
            const QByteArrayView text = server.lineText(line);
            for (qsizetype byte = 0; byte <= text.size(); ++byte) {
                const LspPosition p = server.positionAt(server.lineStart(line) + byte, enc);
                QCOMPARE(p.line, qint64(line));
                QVERIFY(server.offsetAt(p, enc) <= server.lineStart(line) + byte);
            }
        }
    }

    // A change without a range is the whole new text.
    void wholeChange()
    {
        LspDocument d(QStringLiteral("file:///t.a68"), 1, "a\nb\n");
        const ByteEdit e = d.change(std::nullopt, "xyz", PositionEncoding::Utf16);
        QCOMPARE(d.text(), QByteArray("xyz"));
        QCOMPARE(e.position, qsizetype(0));
        QCOMPARE(e.removed, qsizetype(4));
        QCOMPARE(e.lastLineBefore, 2);
        QCOMPARE(e.lastLineAfter, 0);
    }
};

QTEST_GUILESS_MAIN(TestLspDocument)
#include "tst_lsp_document.moc"
