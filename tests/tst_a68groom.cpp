// The room a program's length asks of a68g: its tokens counted as a68g
// reads them, roughly; no --heap while a68g's default is twice what the
// parser needs; then a heap for the parser with the default on top, at most
// what a68g takes; a C stack and a time bound in proportion.
#include "toolchain/a68groom.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

QByteArray lines(const QByteArray& line, int count)
{
    QByteArray text;
    text.reserve(line.size() * count);
    for (int i = 0; i < count; ++i)
        text += line;
    return text;
}

}  // namespace

class TestA68gRoom : public QObject {
    Q_OBJECT

private slots:
    void tokens_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("tokens");
        QTest::newRow("nothing") << QByteArray() << 0;
        QTest::newRow("blanks and line ends") << QByteArray(" \t\r\n\f\v") << 0;
        QTest::newRow("an operator of several characters is one") << QByteArray("x +:= 1;") << 4;
        QTest::newRow("brackets and commas each one, a denotation one")
            << QByteArray("a[i] := f(b,c, 1.5e3);") << 14;
        QTest::newRow("a string's quotes and words") << QByteArray("print((\"a b\", newline))") << 11;
        QTest::newRow("non-ASCII text is a word") << QByteArray("# gr\xc3\xb6\xc3\x9f" "e #") << 3;
        QTest::newRow("a bold word and an identifier with blanks") << QByteArray("INT max int = 1") << 5;
    }
    void tokens()
    {
        QFETCH(QByteArray, text);
        QTEST(int(a68gRoomFor(text).tokens), "tokens");
    }

    void room_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("heap");  // megabytes; 0: no --heap
        QTest::addColumn<bool>("overLimit");
        QTest::newRow("a short program: a68g's defaults") << lines("  x +:= 1;\n", 100) << 0 << false;
        // 4 MB and 1 280 bytes a token: 9 830 tokens are just under 16 MB,
        // half the default.
        QTest::newRow("just under half the default heap") << lines("x;", 4915) << 0 << false;
        QTest::newRow("just over: the parser's 17 MB and the default's 32")
            << lines("x;", 4916) << 17 + 32 << false;
        QTest::newRow("10 000 lines of statements") << lines("  x +:= 1;\n", 10000) << 53 + 32 << false;
        QTest::newRow("100 000 lines of statements") << lines("  x +:= 1;\n", 100000) << 493 + 32 << false;
        QTest::newRow("a long comment costs what its words do") << lines("# a b c d e f g h #\n", 10000) << 127 + 32
                                                               << false;
        QTest::newRow("more than a68g's largest heap takes") << lines("x;", 820000) << 2000 << true;
    }
    void room()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, heap);
        QFETCH(bool, overLimit);
        const A68gRoom room = a68gRoomFor(text);
        QCOMPARE(room.heapMegabytes, heap);
        QCOMPARE(room.overLimit, overLimit);
        QCOMPARE(room.arguments(), heap ? QStringList{QStringLiteral("--heap=%1M").arg(heap)} : QStringList());
        // The stack: 1 MB and 96 bytes a token, in whole megabytes; the time
        // 200 microseconds a token, where the default heap is not enough.
        const qint64 megabyte = 1 << 20;
        QCOMPARE(room.stackBytes % megabyte, 0);
        QVERIFY(room.stackBytes >= megabyte + 96 * room.tokens);
        QVERIFY(room.stackBytes < 2 * megabyte + 96 * room.tokens);
        QCOMPARE(room.extraTime, std::chrono::milliseconds(heap ? room.tokens / 5 : 0));
    }
};

QTEST_GUILESS_MAIN(TestA68gRoom)
#include "tst_a68groom.moc"
