// The search over a byte buffer, without widgets: exact and case-ignoring
// matches, what a match covers when characters change byte length, raw
// bytes, and where a search step starts.
#include "search/searchstate.h"
#include "text/textsearch.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <cctype>

// Lets the enum be stored in a QVariant, which is how the test tables hold the values of their
// columns.
Q_DECLARE_METATYPE(CaseSensitivity)

class TestSearchText : public QObject {
    Q_OBJECT

private slots:
    void findText_data();
    void findText();
    void ignoringCaseAgreesWithPlainAsciiCompare();
    void stepStart_data();
    void stepStart();
    void stepOnLongTextIsRangeError();
    void piecesFindWhatOneGoFinds_data();
    void piecesFindWhatOneGoFinds();
};

void TestSearchText::findText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<CaseSensitivity>("cs");
    QTest::addColumn<int>("start");  // -1: no occurrence
    QTest::addColumn<int>("end");

    const auto I = CaseSensitivity::Ignore, M = CaseSensitivity::Match;
    QTest::newRow("[ab]ab exact") << QByteArray("xabab") << 0 << QByteArray("ab") << M << 1 << 3;
    // The result counts from the start of the whole text and not from the place where the search
    // began, so this is 3 to 5 and not 0 to 2.
    QTest::newRow("xab[ab] from 3") << QByteArray("xabab") << 3 << QByteArray("ab") << M << 3 << 5;
    QTest::newRow("AB in xabab, case matched: none") << QByteArray("xabab") << 0 << QByteArray("AB") << M << -1 << -1;
    QTest::newRow("AB in x[ab]ab, case ignored") << QByteArray("xabab") << 0 << QByteArray("AB") << I << 1 << 3;
    QTest::newRow("[aa]aa leftmost") << QByteArray("aaaa") << 0 << QByteArray("aa") << I << 0 << 2;
    QTest::newRow("from at end: none") << QByteArray("abc") << 3 << QByteArray("c") << I << -1 << -1;
    // A start beyond the end is an ordinary "none" and not an error, so callers may pass a
    // position left over from a longer text.
    QTest::newRow("from beyond end: none") << QByteArray("abc") << 9 << QByteArray("c") << M << -1 << -1;
    // Empty find text has no occurrence, unlike std::search, which would report one at the start.
    QTest::newRow("empty find text: none") << QByteArray("abc") << 0 << QByteArray() << I << -1 << -1;
    QTest::newRow("empty text: none") << QByteArray() << 0 << QByteArray("a") << I << -1 << -1;
    QTest::newRow("find text longer than text") << QByteArray("ab") << 0 << QByteArray("abc") << I << -1 << -1;
    QTest::newRow("across CR LF") << QByteArray("abc\r\ndef") << 0 << QByteArray("C\r\nD") << I << 2 << 6;
    QTest::newRow("digits only, case ignored") << QByteArray("a1b12") << 0 << QByteArray("12") << I << 3 << 5;
    // The word-at-a-time scan: hits in a later word, in the tail, and a
    // first byte that repeats before the real occurrence.
    QTest::newRow("occurrence in third word") << QByteArray("................Xyz..") << 0 << QByteArray("xYZ") << I << 16 << 19;
    // The first 16 bytes fill two words of eight, and "GH" lies in the two bytes left over, which
    // no longer fill a word.
    QTest::newRow("occurrence in the tail") << QByteArray("0123456789abcdefGH") << 0 << QByteArray("gh") << I << 16 << 18;
    QTest::newRow("false starts then match") << QByteArray("kkkkkkkkkkkkkKIWI") << 0 << QByteArray("kiwi") << I << 13 << 17;
    QTest::newRow("first two together: many false starts") << QByteArray("abababababababababAC") << 0 << QByteArray("ac") << I << 18 << 20;
    // A is byte 7 and B is byte 8, the last of one eight-byte word and the first of the next. A
    // scan that compared pairs only within a word would miss it.
    QTest::newRow("first two together: pair across words") << QByteArray("xxxxxxxAByyyyyyyy") << 0 << QByteArray("ab") << I << 7 << 9;
    // The occurrence at 8 began one byte before the start and must not be reported, so the next
    // one, at 16, is the answer.
    QTest::newRow("from inside a word") << QByteArray("ab......ab......ab") << 9 << QByteArray("AB") << I << 16 << 18;

    // Non-ASCII: a match covers exactly the characters matched.
    QTest::newRow("é matches É, same length") << QByteArray("xCAFÉy") << 0 << QByteArray("café") << I << 1 << 6;
    QTest::newRow("É case matched: only É") << QByteArray("caféCAFÉ") << 0 << QByteArray("CAFÉ") << M << 5 << 10;
    QTest::newRow("ß does not match SS") << QByteArray("STRASSE") << 0 << QByteArray("straße") << I << -1 << -1;
    // Eight bytes of find text match seven bytes of text, so the end can't be worked out as start
    // plus the length of the find text.
    QTest::newRow("ẞ (3 bytes) matches ß (2 bytes)") << QByteArray("-straße-") << 0 << QByteArray("STRAẞE") << I << 1 << 8;
    QTest::newRow("I matches dotless ı, both bytes") << QByteArray("xıy") << 0 << QByteArray("I") << I << 1 << 3;
    QTest::newRow("dotless ı matches i, one byte") << QByteArray("xiy") << 0 << QByteArray("ı") << I << 1 << 2;
    QTest::newRow("dotless ı case matched: not i") << QByteArray("iIı") << 0 << QByteArray("ı") << M << 2 << 4;
    QTest::newRow("long s ſ matches S") << QByteArray("-ſeq-") << 0 << QByteArray("SEQ") << I << 1 << 5;
    QTest::newRow("Kelvin sign matches k") << QByteArray("5 \u212A") << 0 << QByteArray("k") << I << 2 << 5;
    // The two Greek letters take two bytes each and are the last four of ten, which gives 6 to 10.
    QTest::newRow("final sigma ς matches Σ") << QByteArray("λόγος") << 0 << QByteArray("ΟΣ") << I << 6 << 10;
    QTest::newRow("emoji then letter, case ignored") << QByteArray("a😀b😀B") << 0 << QByteArray("😀B") << I << 1 << 6;
    QTest::newRow("emoji then letter, case matched") << QByteArray("a😀b😀B") << 0 << QByteArray("😀B") << M << 6 << 11;
    // The start falls on the second byte of é. That leftover byte is passed over as a raw byte and
    // the search carries on to the "a" at 2.
    QTest::newRow("start inside é") << QByteArray("éa") << 1 << QByteArray("A") << I << 2 << 3;

    // Bytes that are not UTF-8 compare as raw bytes.
    QTest::newRow("raw FF matches itself") << QByteArray("a\xFF" "b") << 0 << QByteArray("\xFF" "B") << I << 1 << 3;
    QTest::newRow("Latin-1 é is not É") << QByteArray("caf\xE9") << 0 << QByteArray("CAFÉ") << I << -1 << -1;
    // A lead byte with no continuation byte after it stands for itself alone. If it swallowed the
    // next byte, the A at 1 would be lost.
    QTest::newRow("lead byte before ASCII") << QByteArray("\xC3" "A") << 0 << QByteArray("a") << I << 1 << 2;
    QTest::newRow("truncated sequence at end") << QByteArray("ab\xE2\x82") << 0 << QByteArray("\xE2\x82") << I << 2 << 4;
    // The two raw bytes must not be decoded as a slash, so the first real one is at 2.
    QTest::newRow("overlong encoding is raw") << QByteArray("\xC0\xAF/") << 0 << QByteArray("/") << I << 2 << 3;
}

void TestSearchText::findText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, from);
    QFETCH(QByteArray, find);
    QFETCH(CaseSensitivity, cs);
    QFETCH(int, start);
    QFETCH(int, end);

    // The leading colons are needed: inside the class the plain name means the test slot, which
    // hides the function under test.
    const std::optional<TextMatch> match = ::findText(text, from, find, cs);
    if (start < 0) {
        QVERIFY2(!match, qPrintable(QStringLiteral("found at %1-%2").arg(match->start).arg(match->end)));
        return;
    }
    QVERIFY(match);
    QCOMPARE(match->start, qsizetype(start));
    QCOMPARE(match->end, qsizetype(end));
}

// The fast scan against a byte-by-byte ASCII compare, over many texts made
// of few letters so that near misses and repeats are common.
void TestSearchText::ignoringCaseAgreesWithPlainAsciiCompare()
{
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(68);
    const char alphabet[] = "aAbB kK\r\n";
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can have.
    const auto lower = [](char c) { return char(std::tolower(uchar(c))); };
    for (int round = 0; round < 2000; ++round) {
        QByteArray text(int(random.bounded(40)), ' ');
        for (char& c : text)
            c = alphabet[random.bounded(9)];
        // One to three characters and never none, because std::search finds empty text everywhere
        // while findText finds it nowhere. The alphabet has nine characters, so the bound of 9
        // leaves out the terminating zero.
        QByteArray find(1 + int(random.bounded(3)), ' ');
        for (char& c : find)
            c = alphabet[random.bounded(9)];
        // The added one lets the start fall exactly on the end of the text, which also covers the
        // empty text.
        const int from = int(random.bounded(text.size() + 1));

        const auto it = std::search(text.cbegin() + from, text.cend(), find.cbegin(), find.cend(),
                                    [&](char a, char b) { return lower(a) == lower(b); });
        const std::optional<TextMatch> match = ::findText(text, from, find, CaseSensitivity::Ignore);
        // Percent encoding makes spaces and line breaks readable in the failure message.
        const QByteArray where = "text '" + text.toPercentEncoding() + "' find '" + find.toPercentEncoding() + "'";
        if (it == text.cend()) {
            QVERIFY2(!match, where.constData());
        } else {
            QVERIFY2(match, where.constData());
            QCOMPARE(match->start, qsizetype(it - text.cbegin()));
            // Holds because the alphabet is pure ASCII, where both cases take one byte, and a
            // match is then as long as the find text.
            QCOMPARE(match->end, match->start + find.size());
        }
    }
}

void TestSearchText::stepStart_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("fpos");
    QTest::addColumn<int>("start");  // -1: no occurrence
    QTest::addColumn<int>("nextFPos");

    QTest::newRow("from the top") << QByteArray("xabab") << 0 << 1 << 3;
    QTest::newRow("after the first occurrence") << QByteArray("xabab") << 3 << 3 << 5;
    QTest::newRow("after the last occurrence") << QByteArray("xabab") << 5 << -1 << 0;
    // The remainder of a four-byte text for an FPos of 8 is empty, so nothing is found and FPos
    // goes to 0, although "ab" stands at the top.
    QTest::newRow("text shortened below FPos") << QByteArray("abab") << 8 << -1 << 0;
    QTest::newRow("second line") << QByteArray("ab\r\nab") << 2 << 4 << 6;
}

// What a search step computes from FPos: the remainder it looks at and
// where it leaves FPos.
void TestSearchText::stepStart()
{
    QFETCH(QByteArray, text);
    QFETCH(int, fpos);
    QFETCH(int, start);
    QFETCH(int, nextFPos);

    const SearchPattern pattern("AB", CaseSensitivity::Ignore);
    // The start has to lie within the text even if FPos doesn't, since sliced() requires it.
    const qint32 from = search::remainderStart(text.size(), fpos);
    // Only the remainder is passed, together with its offset, so that the match comes back in
    // positions of the whole text: for FPos 3 in "xabab" it is 3 to 5.
    const std::optional<TextMatch> match = search::searchFrom(QByteArrayView(text).sliced(from), from, pattern);
    QCOMPARE(match ? int(match->start) : -1, start);
    QCOMPARE(match ? int(match->end) : 0, nextFPos);
}

void TestSearchText::stepOnLongTextIsRangeError()
{
    // Only the size is passed, so no buffer of two gigabytes is needed. 2147483648 is one more
    // than a qint32 can hold, and the next line shows that the size just below it still works.
    QVERIFY_THROWS_EXCEPTION(std::exception, search::remainderStart(qsizetype(1) << 31, 0));
    QCOMPARE(search::remainderStart((qsizetype(1) << 31) - 1, 7), 7);
}

void TestSearchText::piecesFindWhatOneGoFinds_data()
{
    // The rows hold no positions: the expected match is worked out by searching in one go, so a
    // new row needs only a text and something to look for.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<CaseSensitivity>("cs");

    const auto I = CaseSensitivity::Ignore, M = CaseSensitivity::Match;
    // With case matched the answer is at 10, with case ignored it is at 5. The "abx" near the
    // start is a near miss that small pieces may cut in different places.
    QTest::newRow("abc twice, exact") << QByteArray("xxabxABCxxabc") << QByteArray("abc") << M;
    QTest::newRow("abc twice, case ignored") << QByteArray("xxabxABCxxabc") << QByteArray("abc") << I;
    QTest::newRow("at the very end") << QByteArray("xxxxxxxab") << QByteArray("AB") << I;
    QTest::newRow("none") << QByteArray("xxxxxxxa") << QByteArray("ab") << I;
    // Two bytes in the text for each one of the find text.
    QTest::newRow("dotless i matches i") << QByteArray("xııxııy") << QByteArray("IIY") << I;
    QTest::newRow("euro signs") << QByteArray("a€€b€") << QByteArray("€b") << I;
    // The first two bytes of a euro sign alone are no character, and match
    // only where they stand alone: a piece that ended inside the sign at
    // the start would see them alone there too.
    QTest::newRow("a cut character is no match") << QByteArray("a€bcd\xE2\x82") << QByteArray("\xE2\x82")
                                                 << I;
    QTest::newRow("a cut character, exact") << QByteArray("a€bcd\xE2\x82") << QByteArray("\xE2\x82") << M;
}

// A long text is searched a piece at a time; whatever the size of the
// pieces and wherever the step starts, they find what one search finds.
void TestSearchText::piecesFindWhatOneGoFinds()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, find);
    QFETCH(CaseSensitivity, cs);

    const SearchPattern pattern(find, cs);
    // Goes through every byte, so some starts fall inside a character, as between the bytes of a
    // euro sign, where what is left is raw bytes.
    for (qint32 start = 0; start < text.size(); ++start) {
        const QByteArrayView rest = QByteArrayView(text).sliced(start);
        const std::optional<TextMatch> expected = search::searchFrom(rest, start, pattern);
        // Sizes run from one byte, shorter than any find text here, up to the whole remainder. An
        // occurrence that crosses the end of a piece must therefore still be found, which is why
        // searchPiece gets the whole remainder along with the place and size. The last piece may
        // reach past the end: for 9 bytes in pieces of 4 it starts at 8.
        for (qsizetype size = 1; size <= rest.size(); ++size) {
            std::optional<TextMatch> found;
            for (qsizetype from = 0; from < rest.size() && !found; from += size)
                found = search::searchPiece(rest, start, from, size, pattern);
            const QByteArray where = QByteArray("start ") + QByteArray::number(start) + " pieces of "
                                     + QByteArray::number(size);
            // Comparing the optionals covers both outcomes: either neither search finds anything,
            // or both give the same start and end.
            QVERIFY2(found == expected, where.constData());
        }
    }
}

// Runs with a QCoreApplication only, so this test needs no display.
QTEST_GUILESS_MAIN(TestSearchText)
#include "tst_searchtext.moc"
