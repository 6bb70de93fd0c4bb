// The Algol 68 lexing core: styles per byte as a68g reads the text (each
// row's rule was checked by running a68g 3.1.2), what carries over a line
// end, restarting after an edit from the stored states, and fold counts.
//
// Styles are written one letter a byte: . default, K reserved word, M mode
// word, O prelude operator, B other bold word, I identifier, N number,
// S string, C comment, P pragmat, F format text, Y operator, R bracket or
// bar, X error. Line ends are default.
#include "text/a68lexer.h"
#include "lexedtext.h"
#include "text/a68words.h"

#include <QTest>
#include <algorithm>
#include <vector>

using a68::Context;
using a68::Style;

Q_DECLARE_METATYPE(a68::Context)

namespace {

constexpr char Letters[] = ".KMOBINSCPFYRX";

QByteArray letters(const std::vector<std::uint8_t>& styles)
{
    QByteArray out;
    for (std::uint8_t s : styles)
        out += s < a68::StyleCount ? Letters[s] : '?';
    return out;
}

// Row names show line ends as ⏎.
QByteArray shown(QByteArray text)
{
    return text.replace("\r\n", "⏎").replace('\n', "⏎");
}

void row(const QByteArray& text, const QByteArray& styles, Context endsIn = Context::Code)
{
    QTest::newRow(shown(text).constData()) << text << styles << endsIn;
}

// The styles of `after` lexed as an edit of `before` leaves them: the
// analysed text of `before`, lexed, then told the edit (the bytes between
// the two texts' common start and end), lexes again from the edited line
// until a line ends in the state it ended in before. This is what the
// editor does after an edit.
std::vector<std::uint8_t> restyledAfterEdit(const LexedText& before, const QByteArray& after, int editedLine)
{
    const QByteArray old = before.text();
    a68::AnalysedText text(old);
    text.setPieceBytes(1);  // a piece a line: the lines after are lexed again only as needed
    std::vector<std::uint8_t> styles(size_t(std::max(old.size(), after.size())));
    text.styles(0, old.size(), styles.data());
    qsizetype head = 0;
    while (head < old.size() && head < after.size() && old[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < old.size() - head && tail < after.size() - head && old[old.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    Q_ASSERT(before.lineAt(head) >= editedLine);
    text.edit(head, old.size() - head - tail, QByteArrayView(after).sliced(head, after.size() - head - tail));
    styles.resize(size_t(after.size()));
    text.styles(0, after.size(), styles.data());
    return styles;
}

}  // namespace

class TestA68Lexer : public QObject {
    Q_OBJECT

private slots:
    void styles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("styles");
        QTest::addColumn<Context>("endsIn");

        // Stropping: bold words are runs of capitals and _, no digits.
        row("Begin", "BIIII");
        row("INTx", "MMMI");
        row("R2", "BN");
        row("myVar", "IIBII");
        row("INT_ x", "MMMM.I");  // a68g drops a trailing _
        row("MY_MODE x", "BBBBBBB.I");
        row("'BEGIN' x 'END'", "KKKKKKK.I.KKKKK");
        row("'R2' y", "BBBB.I");
        row("'a'", "XIX");
        row("'INT x", "XXXX.I");
        row("_x", "XI");
        // Word classes.
        row("BEGIN INT REAL STRING END", "KKKKK.MMM.MMMM.MMMMMM.KKK");
        row("LONG REAL DOUBLE QUAD", "KKKK.MMMM.MMMMMM.MMMM");
        row("ABS x OVER 2 MOD UPB s", "OOO.I.OOOO.N.OOO.OOO.I");
        row("REPR RE IM I", "OOOO.OO.OO.O");
        row("FOO MAX NORM", "BBB.BBB.BBBB");
        row("ANDF ORF TRUE SKIP NIL", "KKKK.KKK.KKKK.KKKK.KKK");
        row("GO TO l", "KK.KK.I");
        // Identifiers ignore blanks: x 1 is the tag x1.
        row("x 1 := y", "I.I.YY.I");
        row("max int", "III.III");
        // Numbers.
        row("16rff", "NNNNN");
        row("16rFF", "NNIBB");
        row("2r1010 1010", "NNNNNNNNNNN");
        row("1.5e-3", "NNNNNN");
        row("1.5E+3", "NNNNNN");
        row("1.e3", "NNNN");
        row("1e", "NI");
        row("1e x", "NI.I");
        row(".5", "NN");
        row("1.5 e 3", "NNNNNNN");
        row("1 000 000", "NNNNNNNNN");
        row("[1..3]", "RNYYNR");
        row("1.", "NY");
        // Strings.
        row("\"a\"\"b\"", "SSSSSS");
        row("\"\"", "SS");
        row("\"# no comment CO $\"", "SSSSSSSSSSSSSSSSSSS");
        row("\"abc", "XXXX");
        row("\"abc\nx", "XXXX.I");
        row("s := \"ab\\\ncd\"; x", "I.YY.SSSS.SSSY.I");
        row("s := \"ab\\\r\ncd\"", "I.YY.SSSS..SSS");
        row("s := \"ab\\", "I.YY.SSSS", Context::String);
        row("s := \"ab\\\n\nx", "I.YY.SSSS..I");
        row("\"é\"", "SSSS");
        // Comments: three forms, no nesting, closed by the first letter pair.
        row("CO at the DISCO print(1) END", "CCCCCCCCCCCCCCC.IIIIIRNR.KKK");
        row("# a # # b #", "CCCCC.CCCCC");
        row("COMMENT CO # COMMENT x", "CCCCCCCCCCCCCCCCCCCC.I");
        row("CO lower co does not end CO x", "CCCCCCCCCCCCCCCCCCCCCCCCCCC.I");
        row("CO x COUNT y", "CCCCCXXXXX.I");
        row("COMMENT x COMMENTS y", "CCCCCCCCCCXXXXXXXX.I");
        row("COfoo CO x", "CCCCCCCC.I");
        row("COX x", "BBB.I");
        row("x # c # + 1", "I.CCCCC.Y.N");
        row("'CO' c CO x", "CCCCCCCCC.I");
        row("CO a \"quoted CO\" b", "CCCCCCCCCCCCCCCXXX");
        row("# é #", "CCCCCC");
        row("CO a\nb\nc CO d", "CCCC.C.CCCC.I");
        row("x # open\ny", "I.CCCCCC.C", Context::Comment);
        row("#! /usr/bin/a68g ( x\ny", "CCCCCCCCCCCCCCCCCCCC.I");
        row("y\n#! x", "I.CCCC", Context::Comment);
        // Pragmats: the same letter-pair rule; a quoted name is a string.
        row("PR read \"f.a68\" PR", "PPPPPPPPSSSSSSSPPP");
        row("PR quiet REPR PR", "PPPPPPPPPPPPP.PP", Context::Pragmat);
        row("PRAGMAT quiet PR PRAGMAT x", "PPPPPPPPPPPPPPPPPPPPPPPP.I");
        row("PR heap=64M\nPR x", "PPPPPPPPPPP.PP.I");
        // A string in a pragmat: the closing letters end the pragmat there
        // only as a word of their own (no capital on either side). Comment
        // symbols are plain text in a pragmat, pragmat words in a comment.
        row("PR echo \"Jumps as row of PROC VOID\" PR x", "PPPPPPPPSSSSSSSSSSSSSSSSSSSSSSSSSSSPPP.I");
        row("PR echo \"REPR PRAGMAT\" PR x", "PPPPPPPPSSSSSSSSSSSSSSPPP.I");
        row("PR echo \"a\"\"PROC\" PR x", "PPPPPPPPSSSSSSSSSPPP.I");
        row("PR echo \"x PR y\" PR x", "PPPPPPPPSSSPP.IXXXXXX");
        row("PR echo \"xPR\" PR x", "PPPPPPPPSSPPXXXXXX");
        row("PR echo \"_PR1\" x", "PPPPPPPPSSPPNXXX");
        row("PRAGMAT echo \"PRAGMATIC PR\" PRAGMAT x", "PPPPPPPPPPPPPSSSSSSSSSSSSSSPPPPPPPP.I");
        row("PRAGMAT echo \"a PRAGMAT\" b", "PPPPPPPPPPPPPSSSPPPPPPPXXX");
        row("'PR' echo \"PROC\" PR x", "PPPPPPPPPPSSSSSSPPP.I");
        row("'PR' echo \"x PR y\" PR x", "PPPPPPPPPPSSSPP.IXXXXXX");
        row("PR echo\n\"PROC\" PR x", "PPPPPPP.SSSSSSPPP.I");
        // a68g: string exceeds end of line.
        row("PR echo \"a\nPROC\" PR x", "PPPPPPPPXX.XXXXXXXXXX");
        row("PR echo # \"a PROC\" # PR x", "PPPPPPPPPPSSSSSSSSPPPPP.I");
        row("PR echo # x PR # y", "PPPPPPPPPPPPPP.CCC", Context::Comment);
        row("CO x \"PR\" PR y CO z", "CCCCCCCCCCCCCCCCC.I");
        row("COMMENT \"PROC\" PR x COMMENT y", "CCCCCCCCCCCCCCCCCCCCCCCCCCC.I");
        row("# PR echo \"x\" PR # z", "CCCCCCCCCCCCCCCCCC.I");
        // Format texts: items and replicators F, strings S, code inside
        // n(...), f(...), g(...) and h(...) read as program text.
        row("$ g(0) l $", "FFFFNFFFFF");
        row("printf(($\"a=\"g(0)l$, x))", "IIIIIIRRFSSSSFFNFFFY.IRR");
        row("$n(UPB s)d$", "FFFOOO.IFFF");
        row("$n(k + (1))d$", "FFFI.Y.RNRFFF");
        row("$2(d)$", "FFFFFF");
        row("$g # c # (x)$", "FFFCCCCCFFIFF");
        row("$f($g(0)$)l$ x", "FFFFFFNFFFFF.I");
        row("$FOO d$", "FFFFFFF");
        row("$ \"a\nb\" $", "FFXX.FXXX", Context::Format);
        row("$ \"a\\\nb\" l $", "FFSSS.SSFFFF");
        row("$ g\n l $ x", "FFF.FFFF.I");
        row("$ g\nl", "FFF.F", Context::Format);
        row("$ n(x\n+ 1", "FFFFI.Y.N", Context::Format);
        // Operators, brackets and bars.
        row("x +:= 1; y := -z", "I.YYY.NY.I.YY.YI");
        row("(a | b |: c | d)", "RI.R.I.RR.I.R.IR");
        row("a[1:2]", "IRNYNR");
        row("{x}", "RIR");
        row("x +\\\n1", "I.Y..N");
        row("x := \\ 1", "I.YY.X.N");
        row("print(1) \xc3\xa9", "IIIIIRNR.XX");
        row("x `y", "I.XI");
    }

    void styles()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, styles);
        const LexedText lexed(text);
        QCOMPARE(letters(lexed.styles()), styles);
        std::vector<std::uint8_t> whole(size_t(text.size()));
        a68::lexText(text, whole.data());
        QCOMPARE(letters(whole), styles);
        QTEST(a68::contextOf(lexed.endState(lexed.lineCount() - 1)), "endsIn");
    }

    // Lexing line by line through the stored state ints gives what lexing
    // the whole text with the full state in hand gives: the int holds all
    // that carries over a line end.
    void statesHoldWhatCarriesOver_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("comments and pragmats") << QByteArray("CO a\n b CO # c\n d # COMMENT\n e COMMENT PR x\n y PR\n");
        QTest::newRow("string joined") << QByteArray("x := \"a\\\n b\\\r\n c\" + 1\n");
        QTest::newRow("format over lines") << QByteArray("$ g\n (x) \"s\\\nt\" l\n $ 1\n");
        QTest::newRow("code in a format over lines") << QByteArray("$ n(\n (k + 1)\n ) d $ x\n");
        QTest::newRow("format in code in a format")
            << QByteArray("$ f(\n $ g(\n (0)\n ) l $\n ) x $ \"y\"\n");
        QTest::newRow("formats nested to the limit")
            << QByteArray("$f(\n$f(\n$f(\n$ x $\n)$\n)$\n)$ \"z\"\n");
        QTest::newRow("GO at a line end") << QByteArray("GO\nTO l; TO\n3 DO x OD\n");
        QTest::newRow("loop header over lines") << QByteArray("FOR i\n# c\n# FROM 1\nTO n\nDO x OD\n");
    }

    void statesHoldWhatCarriesOver()
    {
        QFETCH(QByteArray, text);
        const LexedText byLines(text);
        std::vector<std::uint8_t> whole(size_t(text.size()));
        a68::lexText(text, whole.data());
        QCOMPARE(letters(byLines.styles()), letters(whole));
        // And each line alone from its stored state, as after an edit.
        for (int line = 0; line < byLines.lineCount(); ++line) {
            const qsizetype start = byLines.lineStart(line);
            const QByteArrayView bytes = byLines.lineText(line, byLines.lineStart(line + 1) - start);
            std::vector<std::uint8_t> styles(size_t(bytes.size()));
            QCOMPARE(a68::lexLine(bytes, byLines.stateAt(line), styles.data()).endState, byLines.endState(line));
            QVERIFY(std::equal(styles.begin(), styles.end(), whole.begin() + start));
        }
    }

    void restyleAfterAnEdit_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("editedLine");
        // A comment over three lines, then edited in its middle line.
        QTest::newRow("comment over 3 lines, closed in the middle")
            << QByteArray("x CO a\nb\nc CO y\nz\n") << QByteArray("x CO a\nb CO\nc CO y\nz\n") << 1;
        QTest::newRow("comment over 3 lines, middle line reworded")
            << QByteArray("x CO a\nb\nc CO y\nz\n") << QByteArray("x CO a\nbee\nc CO y\nz\n") << 1;
        QTest::newRow("comment opened above the rest")
            << QByteArray("BEGIN\nx\ny CO\nEND\n") << QByteArray("BEGIN #\nx\ny CO\nEND\n") << 0;
        QTest::newRow("string joined to the next line")
            << QByteArray("s := \"ab\"\ncd\"; x\n") << QByteArray("s := \"ab\\\ncd\"; x\n") << 0;
        QTest::newRow("format over lines, closed early")
            << QByteArray("$ g\n l $ x\ny\n") << QByteArray("$ g $\n l $ x\ny\n") << 0;
        QTest::newRow("GO at a line end") << QByteArray("x\nTO l DO\nOD\n") << QByteArray("GO\nTO l DO\nOD\n") << 0;
    }

    void restyleAfterAnEdit()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, editedLine);
        const LexedText old(before);
        const LexedText fresh(after);
        QCOMPARE(letters(restyledAfterEdit(old, after, editedLine)), letters(fresh.styles()));
    }

    void foldCounts_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("startState");
        QTest::addColumn<int>("closes");
        QTest::addColumn<int>("opens");
        QTest::addColumn<int>("closesAfter");  // a comment from before ending here
        const int inCo = LexedText("CO").endState(0);
        QTest::newRow("BEGIN") << QByteArray("BEGIN") << 0 << 0 << 1 << 0;
        QTest::newRow("BEGIN x END") << QByteArray("BEGIN x END") << 0 << 0 << 0 << 0;
        QTest::newRow("END; BEGIN") << QByteArray("END; BEGIN") << 0 << 1 << 1 << 0;
        QTest::newRow("FI; IF x THEN") << QByteArray("FI; IF x THEN") << 0 << 1 << 1 << 0;
        QTest::newRow("FOR i TO 3 DO") << QByteArray("FOR i TO 3 DO") << 0 << 0 << 1 << 0;
        QTest::newRow("WHILE c DO x OD") << QByteArray("WHILE c DO x OD") << 0 << 0 << 0 << 0;
        QTest::newRow("CASE i IN") << QByteArray("CASE i IN") << 0 << 0 << 1 << 0;
        // A loop's region opens at its first header word, wherever its DO is.
        const int inHeader = LexedText("FOR i").endState(0);
        QTest::newRow("FOR i") << QByteArray("FOR i") << 0 << 0 << 1 << 0;
        QTest::newRow("FROM 1 BY 2") << QByteArray("FROM 1 BY 2") << 0 << 0 << 1 << 0;
        QTest::newRow("WHILE c") << QByteArray("WHILE c") << 0 << 0 << 1 << 0;
        QTest::newRow("header going on: TO n") << QByteArray("TO n") << inHeader << 0 << 0 << 0;
        QTest::newRow("header going on: DO") << QByteArray("DO") << inHeader << 0 << 0 << 0;
        QTest::newRow("header going on: DO x OD") << QByteArray("DO x OD") << inHeader << 1 << 0 << 0;
        QTest::newRow("DO alone") << QByteArray("DO") << 0 << 0 << 1 << 0;
        QTest::newRow("GO TO l") << QByteArray("GO TO l") << 0 << 0 << 0 << 0;
        QTest::newRow("OD; WHILE c") << QByteArray("OD; WHILE c") << 0 << 1 << 1 << 0;
        QTest::newRow("OD ESAC FI END") << QByteArray("OD ESAC FI END") << 0 << 4 << 0 << 0;
        QTest::newRow("x CO opens") << QByteArray("x CO opens") << 0 << 0 << 1 << 0;
        QTest::newRow("inside a comment") << QByteArray("still BEGIN") << inCo << 0 << 0 << 0;
        QTest::newRow("CO closes; BEGIN") << QByteArray("CO closes; BEGIN") << inCo << 0 << 1 << 1;
        QTest::newRow("CO closes CO opens") << QByteArray("CO x CO y") << inCo << 0 << 1 << 1;
        QTest::newRow("CO closes; END") << QByteArray("CO closes; END") << inCo << 1 << 0 << 1;
        QTest::newRow("# one line #") << QByteArray("# IF #") << 0 << 0 << 0 << 0;
        QTest::newRow("BEGIN in a string") << QByteArray("\"BEGIN\"") << 0 << 0 << 0 << 0;
        QTest::newRow("BEGIN in a pragmat") << QByteArray("PR BEGIN PR") << 0 << 0 << 0 << 0;
        QTest::newRow("IF in a format") << QByteArray("$ n(IF a THEN 1 ELSE 2 FI) d $") << 0 << 0 << 0 << 0;
        QTest::newRow("BEGIN in a format opener's code")
            << QByteArray("$ n(BEGIN 1") << 0 << 0 << 0 << 0;
    }

    void foldCounts()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, startState);
        std::vector<std::uint8_t> styles(size_t(line.size()));
        const a68::LineResult result = a68::lexLine(line, startState, styles.data());
        QTEST(result.foldCloses, "closes");
        QTEST(result.foldOpens, "opens");
        QTEST(result.foldClosesAfter, "closesAfter");
    }

    // The table of bold words: every reserved word of a68g and a sample of
    // the rest, looked up by length and letters only.
    void boldWords_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<Style>("style");
        for (const char* w : {"BEGIN", "END", "IF", "THEN", "ELIF", "ELSE", "FI", "CASE", "IN", "OUSE", "OUT",
                              "ESAC", "FOR", "FROM", "BY", "TO", "DOWNTO", "WHILE", "UNTIL", "DO", "OD", "PAR",
                              "CODE", "EDOC", "GO", "GOTO", "EXIT", "SKIP", "NIL", "EMPTY", "TRUE", "FALSE",
                              "ASSERT", "MODE", "OP", "PRIO", "PROC", "LOC", "HEAP", "FLEX", "REF", "STRUCT",
                              "UNION", "LONG", "SHORT", "IS", "ISNT", "OF", "AT", "ANDF", "ORF", "ANDTH", "OREL",
                              "THEF", "ELSF", "DIAG", "TRNSP", "ROW", "COL", "ENVIRON", "CLASS", "NEW", "ALIF"})
            QTest::newRow(w) << QByteArray(w) << Style::Keyword;
        for (const char* w : {"INT", "REAL", "BOOL", "CHAR", "STRING", "BITS", "BYTES", "COMPL", "COMPLEX", "VOID",
                              "FORMAT", "FILE", "CHANNEL", "PIPE", "SEMA", "SOUND", "DOUBLE", "QUAD"})
            QTest::newRow(w) << QByteArray(w) << Style::Mode;
        for (const char* w : {"ABS", "I", "RESOLUTION", "PLUSTO", "ROR", "SHORTEN", "LWB", "ELEMS"})
            QTest::newRow(w) << QByteArray(w) << Style::PreludeOperator;
        for (const char* w : {"MAX", "UPS", "BEGINS", "BEGI", "A", "ZZZ", "RESOLUTIONS", "COMMENTARY"})
            QTest::newRow(w) << QByteArray(w) << Style::BoldWord;
    }

    void boldWords()
    {
        QFETCH(QByteArray, word);
        QTEST(a68::classifyBoldWord(word.constData(), int(word.size())).style, "style");
    }
};

QTEST_GUILESS_MAIN(TestA68Lexer)
#include "tst_a68lexer.moc"
