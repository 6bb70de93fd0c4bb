// The analysed text as a plain class, with no editor: a text and its edits
// in, its tokens, pairs, names and ranges, and line starts out, each after
// any edits as reading the edited text afresh gives them.
#include "text/a68names.h"
#include "text/analysedtext.h"
#include "text/textsource.h"

#include <QtTest>
#include <random>

using namespace a68;

namespace {

QString kindName(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Identifier: return QStringLiteral("id");
    case TokenKind::Bold: return QStringLiteral("bold");
    case TokenKind::OperatorSymbol: return QStringLiteral("op");
    case TokenKind::Open: return QStringLiteral("open");
    case TokenKind::Close: return QStringLiteral("close");
    case TokenKind::Comma: return QStringLiteral("comma");
    case TokenKind::Semicolon: return QStringLiteral("semicolon");
    case TokenKind::Colon: return QStringLiteral("colon");
    case TokenKind::Equals: return QStringLiteral("equals");
    case TokenKind::Becomes: return QStringLiteral("becomes");
    case TokenKind::Bar: return QStringLiteral("bar");
    case TokenKind::BarColon: return QStringLiteral("barcolon");
    case TokenKind::Number: return QStringLiteral("number");
    case TokenKind::String: return QStringLiteral("string");
    case TokenKind::Other: return QStringLiteral("other");
    case TokenKind::Format: return QStringLiteral("format");
    case TokenKind::Comment: return QStringLiteral("comment");
    case TokenKind::Pragmat: return QStringLiteral("pragmat");
    case TokenKind::Error: return QStringLiteral("error");
    }
    return {};
}

// "kind:text" of each token.
QStringList tokensOf(const AnalysedText& text)
{
    QStringList out;
    for (const Token& t : text.allTokens())
        out << kindName(t.kind) + u':' + QString::fromUtf8(text.textOf(t));
    return out;
}

// Everything the text answers, one string a fact: to compare an edited
// text with the same text read afresh.
QStringList everything(const AnalysedText& text)
{
    QStringList out;
    out << QStringLiteral("size %1, lines %2").arg(text.size()).arg(text.lineCount());
    for (int line = 0; line <= text.lineCount(); ++line)
        out << QStringLiteral("line %1 at %2").arg(line).arg(text.lineStart(line));
    for (int line = 0; line < text.lineCount(); ++line) {
        const FoldCounts f = text.foldCounts(line);
        out << QStringLiteral("line %1 states %2 %3 folds %4 %5 %6")
                   .arg(line)
                   .arg(text.stateAt(line))
                   .arg(text.endStateOf(line))
                   .arg(f.closes)
                   .arg(f.opens)
                   .arg(f.closesAfter);
    }
    for (const Token& t : text.allTokens())
        out << QStringLiteral("%1-%2 line %3 %4 %5 structure %6 after %7")
                   .arg(t.start)
                   .arg(t.end)
                   .arg(t.line)
                   .arg(kindName(t.kind))
                   .arg(QString::fromUtf8(text.textOf(t)))
                   .arg(int(t.structure))
                   .arg(t.formatAfter);
    const PairScan scan = text.pairScan();
    for (const auto& words : scan.unclosed) {
        QString s = QStringLiteral("unclosed");
        for (const ByteRange& r : words)
            s += QStringLiteral(" %1-%2").arg(r.start).arg(r.end);
        out << s;
    }
    for (const ByteRange& r : scan.extraClosers)
        out << QStringLiteral("extra closer %1-%2").arg(r.start).arg(r.end);
    text.readNames();
    const NameTable table = text.names().table();
    for (const std::vector<Declaration>* list : {&table.declarations, &table.fields})
        for (const Declaration& d : *list)
            out << QStringLiteral("%1@%2 %3 r%4").arg(QString::fromUtf8(d.name)).arg(d.position)
                       .arg(QString::fromUtf8(d.mode)).arg(d.range);
    for (const NameRange& r : table.ranges)
        out << QStringLiteral("range [%1,%2] in %3").arg(r.start).arg(r.end).arg(r.parent);
    return out;
}

QByteArray corpusFile(const char* name)
{
    QFile file(QStringLiteral(ZORVIK_CORPUS_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace

class TestAnalysedText : public QObject {
    Q_OBJECT

private slots:
    void tokens_data();
    void tokens();
    void lineStarts_data();
    void lineStarts();
    void tokensAtPositions();
    void pairs();
    void namesAndRanges();
    void editsMatchAFreshText_data();
    void editsMatchAFreshText();
    void aSourceOfItsOwn();
    void tokensLetGoAreLexedAgain();
    void namesReadUpToAPlace();
};

// (text, its tokens as kind:text)
void TestAnalysedText::tokens_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("an assignment") << QByteArray("x := 1 + 2;")
                                   << QStringList{"id:x", "becomes::=", "number:1", "op:+", "number:2",
                                                  "semicolon:;"};
    QTest::newRow("a name with blanks") << QByteArray("max int - 1")
                                        << QStringList{"id:maxint", "op:-", "number:1"};
    QTest::newRow("assigning operators") << QByteArray("a +:= b; c %*:= d")
                                         << QStringList{"id:a", "op:+:=", "id:b", "semicolon:;", "id:c", "op:%*:=",
                                                        "id:d"};
    QTest::newRow("a declaration") << QByteArray("INT n = 3")
                                   << QStringList{"bold:INT", "id:n", "equals:=", "number:3"};
    QTest::newRow("a construct") << QByteArray("IF a THEN (b | c) FI")
                                 << QStringList{"bold:IF", "id:a", "bold:THEN", "open:(", "id:b", "bar:|", "id:c",
                                                "close:)", "bold:FI"};
    QTest::newRow("a comment") << QByteArray("# note # y") << QStringList{"comment:# note #", "id:y"};
    QTest::newRow("a string with a quote") << QByteArray("s := \"a\"\"b\"")
                                           << QStringList{"id:s", "becomes::=", "string:\"a\"\"b\""};
    QTest::newRow("a string inside a pragmat is the pragmat's")
        << QByteArray("PR echo \"total\" PR total")
        << QStringList{"pragmat:PR echo ", "pragmat:\"total\"", "pragmat: PR", "id:total"};
    QTest::newRow("a field selection") << QByteArray("x OF p") << QStringList{"id:x", "bold:OF", "id:p"};
    QTest::newRow("a slice") << QByteArray("a[1:2]")
                             << QStringList{"id:a", "open:[", "number:1", "colon::", "number:2", "close:]"};
}

void TestAnalysedText::tokens()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, tokens);
    const AnalysedText analysed(text);
    QCOMPARE(tokensOf(analysed), tokens);
}

// (text, how lines break, the line starts)
void TestAnalysedText::lineStarts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("lineFeedOnly");
    QTest::addColumn<QList<qsizetype>>("starts");
    const QByteArray mixed = "a\r\nb\rc\nd";
    QTest::newRow("any line end") << mixed << false << QList<qsizetype>{0, 3, 5, 7, 8};
    QTest::newRow("line feeds only") << mixed << true << QList<qsizetype>{0, 3, 7, 8};
    QTest::newRow("an empty last line") << QByteArray("a\n") << false << QList<qsizetype>{0, 2, 2};
    QTest::newRow("no text") << QByteArray() << false << QList<qsizetype>{0, 0};
}

void TestAnalysedText::lineStarts()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, lineFeedOnly);
    QFETCH(QList<qsizetype>, starts);
    const AnalysedText analysed(text, lineFeedOnly ? LineBreaks::LineFeed : LineBreaks::Any);
    QCOMPARE(analysed.lineCount(), int(starts.size()) - 1);
    for (int line = 0; line < starts.size(); ++line)
        QCOMPARE(analysed.lineStart(line), starts[line]);
    for (int line = 0; line + 1 < starts.size(); ++line)
        for (qsizetype p = starts[line]; p < starts[line + 1]; ++p)
            QCOMPARE(analysed.lineAt(p), line);
    QCOMPARE(analysed.lineAt(text.size()), analysed.lineCount() - 1);
}

void TestAnalysedText::tokensAtPositions()
{
    const QByteArray text = "INT count = 1; # a note # print (\"x\")";
    const AnalysedText analysed(text);
    const qsizetype count = text.indexOf("count");
    for (qsizetype p = count; p <= count + 5; ++p) {
        const std::optional<Token> t = analysed.codeTokenAt(p);
        QVERIFY(t);
        QCOMPARE(analysed.textOf(*t), QByteArray("count"));
    }
    QVERIFY(!analysed.codeTokenAt(text.indexOf("note")));
    QCOMPARE(analysed.contextAt(text.indexOf("note")), Context::Comment);
    QCOMPARE(analysed.contextAt(text.indexOf("x\"")), Context::String);
    QCOMPARE(analysed.contextAt(count + 2), Context::Code);
    const std::vector<Token> middle = analysed.tokens(count + 2, text.indexOf('=') + 1);
    QCOMPARE(middle.size(), size_t(2));
    QCOMPARE(analysed.textOf(middle[0]), QByteArray("count"));
    QCOMPARE(analysed.textOf(middle[1]), QByteArray("="));
}

void TestAnalysedText::pairs()
{
    const QByteArray text = "IF a THEN b ELSE c FI;\nWHILE x DO y OD;\n( 1";
    const AnalysedText analysed(text);
    const PairResult r = analysed.pairsAt(text.indexOf("THEN") + 1);
    QCOMPARE(r.status, PairStatus::Matched);
    QCOMPARE(r.words.size(), size_t(4));
    QCOMPARE(r.words.front().start, text.indexOf("IF"));
    QCOMPARE(r.words.back().start, text.indexOf("FI"));
    QCOMPARE(r.jumpTarget, text.indexOf("ELSE"));
    const PairResult loop = analysed.pairsAt(text.indexOf("OD"));
    QCOMPARE(loop.status, PairStatus::Matched);
    QCOMPARE(loop.jumpTarget, text.indexOf("WHILE"));
    QCOMPARE(analysed.pairsAt(text.indexOf("a THEN")).status, PairStatus::NoWord);
    const PairScan scan = analysed.pairScan();
    QCOMPARE(scan.unclosed.size(), size_t(1));
    QCOMPARE(scan.unclosed[0].front().start, text.lastIndexOf('('));
    QVERIFY(scan.extraClosers.empty());
}

void TestAnalysedText::namesAndRanges()
{
    const QByteArray text = "BEGIN INT n = 1;\n  PROC f = (REAL r) REAL: r * n;\n  print (f (2))\nEND";
    const AnalysedText analysed(text);
    QVERIFY(analysed.readNames());
    QVERIFY(analysed.namesRead());
    QCOMPARE(analysed.namesReadUpTo(), text.size());
    const NameAnalysis& names = analysed.names();
    QStringList visible;
    for (const Declaration& d : names.visibleAt(text.indexOf("r * n")))
        visible << QString::fromUtf8(d.name + ':' + d.mode);
    QCOMPARE(visible, (QStringList{"r:REAL", "n:INT", "f:PROC (REAL) REAL"}));
    const std::optional<Declaration> n = names.resolve("n", text.indexOf("* n") + 2, false);
    QVERIFY(n);
    QCOMPARE(n->position, text.indexOf("n = 1"));
    const NameTable table = names.table();
    QVERIFY(table.ranges.size() >= 2);
    const int inner = table.rangeAt(text.indexOf("r * n"));
    const int outer = table.rangeAt(text.indexOf("print"));
    QVERIFY(inner != outer);
    QVERIFY(table.ranges[size_t(inner)].start > table.ranges[size_t(outer)].start);
    QVERIFY(names.visibleAt(text.size()).empty());
}

// (program, cut into pieces of): random edits, one after another; after
// each, everything is what the edited text read afresh gives.
void TestAnalysedText::editsMatchAFreshText_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<int>("piece");
    for (const char* name : {"sort.a68", "notes.a68", "shapes.a68"}) {
        const QByteArray program = corpusFile(name);
        QVERIFY(!program.isEmpty());
        QTest::newRow(qPrintable(QStringLiteral("%1 in pieces of 64").arg(QLatin1String(name)))) << program << 64;
        QTest::newRow(qPrintable(QStringLiteral("%1 in one piece").arg(QLatin1String(name)))) << program << (1 << 20);
    }
}

void TestAnalysedText::editsMatchAFreshText()
{
    QFETCH(QByteArray, program);
    QFETCH(int, piece);
    static const char* const typed[] = {"x", "IF ", " FI", "\n", "\r\n", "\r", "# ", "\"", "(", ")", "$", "PR ",
                                        "CO", ";", "", "BEGIN INT k = 1; k END", ":=", "+"};
    std::mt19937 random(32);
    QByteArray text = program;
    AnalysedText edited(text);
    edited.setPieceBytes(piece);
    for (int step = 0; step < 40; ++step) {
        const qsizetype at = qsizetype(random() % quint32(text.size() + 1));
        const qsizetype removed = std::min<qsizetype>(qsizetype(random() % 8), text.size() - at);
        const QByteArray inserted = typed[random() % std::size(typed)];
        edited.edit(at, removed, inserted);
        text.replace(at, removed, inserted);
        // Ask about part of it now and then, so that edits meet pieces
        // both read and not read.
        if (step % 4 == 1)
            edited.tokens(0, at);
        if (step % 5 == 0 || step > 34) {
            AnalysedText fresh(text);
            fresh.setPieceBytes(piece);
            QCOMPARE(edited.text(), text);
            const QStringList want = everything(fresh);
            const QStringList got = everything(edited);
            if (got != want) {
                qsizetype first = 0;
                while (first < want.size() && first < got.size() && want[first] == got[first])
                    ++first;
                QFAIL(qPrintable(QStringLiteral("step %1 (%2 bytes at %3 gave way to \"%4\"): %5 where a fresh "
                                                "text has %6")
                                     .arg(step)
                                     .arg(removed)
                                     .arg(at)
                                     .arg(QString::fromUtf8(inserted))
                                     .arg(first < got.size() ? got[first] : QStringLiteral("nothing"))
                                     .arg(first < want.size() ? want[first] : QStringLiteral("nothing"))));
            }
        }
    }
}

// A text read from a holder that tells its edits: the answers are those
// of a text of its own with the same edits.
void TestAnalysedText::aSourceOfItsOwn()
{
    ByteText source(corpusFile("table.a68"));
    QVERIFY(source.size() > 0);
    AnalysedText read(source);
    read.setPieceBytes(128);
    AnalysedText own(source.text());
    own.setPieceBytes(128);
    QCOMPARE(everything(read), everything(own));
    const struct {
        qsizetype at;
        qsizetype removed;
        QByteArray inserted;
    } edits[] = {{10, 0, "x"}, {0, 3, ""}, {source.size() / 2, 4, "IF a THEN b FI;\n"}, {5, 0, "# "}};
    for (const auto& e : edits) {
        source.replace(e.at, e.removed, e.inserted);
        read.edited(e.at, e.removed, e.inserted.size());
        own.edit(e.at, e.removed, e.inserted);
        QCOMPARE(read.text(), source.text());
        QCOMPARE(everything(read), everything(own));
    }
    source.set("INT y = 2");
    read.reset();
    QCOMPARE(tokensOf(read), (QStringList{"bold:INT", "id:y", "equals:=", "number:2"}));
}

// With room for few tokens, those let go are lexed again when asked for,
// the same as before.
void TestAnalysedText::tokensLetGoAreLexedAgain()
{
    QByteArray text;
    while (text.size() < 64 * 1024)
        text += corpusFile("sieve.a68") + '\n';
    AnalysedText kept(text);
    AnalysedText few(text);
    few.setPieceBytes(512);
    few.setTokenBudget(2048);
    QCOMPARE(tokensOf(few), tokensOf(kept));
    QCOMPARE(few.lineTokens(few.lineCount() / 2).size(), kept.lineTokens(kept.lineCount() / 2).size());
    QCOMPARE(everything(few), everything(kept));
}

// Names read no further than a place: the pieces up to it, the rest when
// asked; the whole reading then is a fresh text's.
void TestAnalysedText::namesReadUpToAPlace()
{
    QByteArray text;
    while (text.size() < 64 * 1024)
        text += corpusFile("sort.a68") + '\n';
    AnalysedText analysed(text);
    analysed.setPieceBytes(1024);
    const qsizetype place = text.size() / 4;
    QVERIFY(!analysed.readNames(std::nullopt, place));
    QVERIFY(analysed.namesReadUpTo() > place);
    QVERIFY(analysed.namesReadUpTo() < place + 4096);
    QVERIFY(!analysed.namesRead());
    // What is read answers already.
    QVERIFY(!analysed.names().visibleAt(place).isEmpty());
    // An edit before the place, then the rest.
    analysed.edit(10, 0, "x");
    text.insert(10, "x");
    QVERIFY(!analysed.readNames(std::nullopt, place));
    QVERIFY(analysed.readNames());
    AnalysedText fresh(text);
    fresh.setPieceBytes(1024);
    QCOMPARE(everything(analysed), everything(fresh));
}

QTEST_GUILESS_MAIN(TestAnalysedText)
#include "tst_analysedtext.moc"
