// The keyword-pair matcher over in-memory texts: nested constructs,
// mismatches, words inside comments, strings and formats, brief clauses,
// loops, GO TO, and the bound on how far it looks.
//
// A row's text marks the caret with ‸. The expected text wraps each word of
// the result in ⟨ ⟩ and puts » before the jump target.
#include "text/a68pairs.h"
#include "text/analysedtext.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <optional>
#include <random>
#include <set>

using a68::PairStatus;

Q_DECLARE_METATYPE(a68::PairStatus)

namespace {

const QByteArray Caret = "‸";

struct Marked {
    QByteArray text;
    qsizetype caret;
};

Marked unmark(const QByteArray& marked)
{
    const qsizetype at = marked.indexOf(Caret);
    return {QByteArray(marked).remove(at, Caret.size()), at};
}

// The text with the result's words in ⟨ ⟩ and » before the jump target.
QByteArray render(const QByteArray& text, const a68::PairResult& result)
{
    QByteArray out;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == result.jumpTarget)
            out += "»";
        for (const a68::ByteRange& w : result.words) {
            if (w.end == i && w.start < i)
                out += "⟩";
        }
        for (const a68::ByteRange& w : result.words) {
            if (w.start == i)
                out += "⟨";
        }
        if (i < text.size())
            out += text[i];
    }
    return out;
}

a68::PairResult match(const QByteArray& marked, qsizetype maxDistance = a68::PairOptions().maxDistance)
{
    const Marked m = unmark(marked);
    const a68::AnalysedText lines(m.text);
    return a68::matchPairs(lines, m.caret, a68::PairOptions{maxDistance});
}

// A text lexed only up to a line, a piece a line, as in an editor that has
// not read further yet: a match may lex no more.
struct PartlyLexed {
    PartlyLexed(const QByteArray& text, int knownLines) : text(text)
    {
        this->text.setPieceBytes(1);
        this->text.lexThroughLine(knownLines - 1);
    }
    a68::AnalysedText text;
};

// BEGIN, `lines` filler lines, END.
QByteArray farApart(int lines, const QByteArray& closer = "END")
{
    QByteArray text = "BEGIN\n";
    for (int i = 0; i < lines; ++i)
        text += "  print (i);\n";
    return text + closer + "\n";
}

}  // namespace

class TestA68Pairs : public QObject {
    Q_OBJECT

private slots:
    void pairs_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<PairStatus>("status");
        QTest::addColumn<QByteArray>("marked");
        const auto row = [](const QByteArray& text, PairStatus status, const QByteArray& marked) {
            QTest::newRow(QByteArray(text).replace('\n', "⏎").constData()) << text << status << marked;
        };
        const PairStatus M = PairStatus::Matched, U = PairStatus::Unmatched, None = PairStatus::NoWord;

        // The caret on a word, or right after one; on one wins.
        row("‸BEGIN x END", M, "⟨BEGIN⟩ x »⟨END⟩");
        row("BEG‸IN x END", M, "⟨BEGIN⟩ x »⟨END⟩");
        row("BEGIN x END‸", M, "»⟨BEGIN⟩ x ⟨END⟩");
        row("BEGIN x‸ END", None, "BEGIN x END");
        row("(a)‸(b)", M, "(a)⟨(⟩b»⟨)⟩");
        // Nested constructs.
        row("‸BEGIN IF a THEN BEGIN x END FI END", M, "⟨BEGIN⟩ IF a THEN BEGIN x END FI »⟨END⟩");
        row("BEGIN IF a THEN ‸BEGIN x END FI END", M, "BEGIN IF a THEN ⟨BEGIN⟩ x »⟨END⟩ FI END");
        row("BEGIN IF a THEN BEGIN x END ‸FI END", M, "BEGIN »⟨IF⟩ a ⟨THEN⟩ BEGIN x END ⟨FI⟩ END");
        row("IF a THEN x ELIF b ‸THEN y ELSE z FI", M, "⟨IF⟩ a ⟨THEN⟩ x ⟨ELIF⟩ b ⟨THEN⟩ y »⟨ELSE⟩ z ⟨FI⟩");
        row("CASE i IN a ‸OUSE j IN b OUT c ESAC", M, "⟨CASE⟩ i ⟨IN⟩ a ⟨OUSE⟩ j »⟨IN⟩ b ⟨OUT⟩ c ⟨ESAC⟩");
        row("IF a\nTHEN b\n‸FI", M, "»⟨IF⟩ a\n⟨THEN⟩ b\n⟨FI⟩");
        // Mismatches.
        row("‸IF a THEN b OD", U, "⟨IF⟩ a THEN b OD");
        row("IF a THEN b ‸OD", U, "IF a THEN b ⟨OD⟩");
        row("BEGIN ‸IF x THEN y END", U, "BEGIN ⟨IF⟩ x THEN y END");
        row("‸BEGIN IF x THEN y END", M, "⟨BEGIN⟩ IF x THEN y »⟨END⟩");
        row("‸BEGIN x ) END", M, "⟨BEGIN⟩ x ) »⟨END⟩");
        row("BEGIN x ‸)", U, "BEGIN x ⟨)⟩");
        row("‸( a", U, "⟨(⟩ a");
        row("a ‸THEN b", U, "a ⟨THEN⟩ b");
        row("‸[1:2)", U, "⟨[⟩1:2)");
        // Words inside comments, pragmats and strings do not count.
        row("‸IF a # FI # THEN \"FI\" b FI", M, "⟨IF⟩ a # FI # ⟨THEN⟩ \"FI\" b »⟨FI⟩");
        row("‸BEGIN CO END CO PR END PR x END", M, "⟨BEGIN⟩ CO END CO PR END PR x »⟨END⟩");
        row("BEGIN # ‸END # x END", None, "BEGIN # END # x END");
        row("x := \"(‸\"", None, "x := \"(\"");
        // Brief clauses: the bars at the bracket's own level.
        row("‸( a | b |: c | d | e )", M, "⟨(⟩ a ⟨|⟩ b ⟨|:⟩ c ⟨|⟩ d ⟨|⟩ e »⟨)⟩");
        row("( a | ‸( b | c ) | d )", M, "( a | ⟨(⟩ b ⟨|⟩ c »⟨)⟩ | d )");
        row("( a ‸| ( b | c ) | d )", M, "⟨(⟩ a ⟨|⟩ ( b | c ) »⟨|⟩ d ⟨)⟩");
        row("f(a, ‸b)", None, "f(a, b)");
        row("x‸[1:2]", M, "x⟨[⟩1:2»⟨]⟩");
        // Loops: from the first header word; DO alone opens one.
        row("‸FOR i TO 3 DO x OD", M, "⟨FOR⟩ i ⟨TO⟩ 3 ⟨DO⟩ x »⟨OD⟩");
        row("FOR i TO 3 DO x ‸OD", M, "»⟨FOR⟩ i ⟨TO⟩ 3 ⟨DO⟩ x ⟨OD⟩");
        row("FOR i ‸TO 3 DO x OD", M, "⟨FOR⟩ i ⟨TO⟩ 3 »⟨DO⟩ x ⟨OD⟩");
        row("‸WHILE c DO x OD", M, "⟨WHILE⟩ c ⟨DO⟩ x »⟨OD⟩");
        row("‸TO 3 DO x OD", M, "⟨TO⟩ 3 ⟨DO⟩ x »⟨OD⟩");
        row("FOR i FROM 2 BY 2 DOWNTO 0 WHILE c DO x ‸OD", M,
            "»⟨FOR⟩ i ⟨FROM⟩ 2 ⟨BY⟩ 2 ⟨DOWNTO⟩ 0 ⟨WHILE⟩ c ⟨DO⟩ x ⟨OD⟩");
        row("‸DO x UNTIL y OD", M, "⟨DO⟩ x ⟨UNTIL⟩ y »⟨OD⟩");
        row("FOR i FROM (n | 1 | 2) ‸TO 3 DO x OD", M, "⟨FOR⟩ i ⟨FROM⟩ (n | 1 | 2) ⟨TO⟩ 3 »⟨DO⟩ x ⟨OD⟩");
        row("WHILE TO 3 DO x OD; b ‸DO y OD", M, "⟨WHILE⟩ TO 3 DO x OD; b ⟨DO⟩ y »⟨OD⟩");
        row("FOR i TO 2 DO FOR j TO 3 DO x OD ‸OD", M, "»⟨FOR⟩ i ⟨TO⟩ 2 ⟨DO⟩ FOR j TO 3 DO x OD ⟨OD⟩");
        row("FOR i\nTO 3\nDO x\n‸OD", M, "»⟨FOR⟩ i\n⟨TO⟩ 3\n⟨DO⟩ x\n⟨OD⟩");
        // GO TO is a jump, not a loop.
        row("GO ‸TO l", None, "GO TO l");
        row("‸GO TO l", None, "GO TO l");
        row("GO\n‸TO l", None, "GO\nTO l");
        row("GO # x # ‸TO l", None, "GO # x # TO l");
        row("l: GO TO l; ‸TO 3 DO x OD", M, "l: GO TO l; ⟨TO⟩ 3 ⟨DO⟩ x »⟨OD⟩");
        row("‸BEGIN GO TO l END", M, "⟨BEGIN⟩ GO TO l »⟨END⟩");
        // Format texts pair, brackets inside them too; keywords inside do not count.
        row("printf((‸$g(0)l$, x))", M, "printf((⟨$⟩g(0)l»⟨$⟩, x))");
        row("$g‸(0)l$", M, "$g⟨(⟩0»⟨)⟩l$");
        row("$ n(I‸F a THEN 1 ELSE 2 FI) d $", None, "$ n(IF a THEN 1 ELSE 2 FI) d $");
        row("‸( $ ( $ x )", M, "⟨(⟩ $ ( $ x »⟨)⟩");
        row("$ ‸( $", U, "$ ⟨(⟩ $");
        row("$f($g(0)$)l‸$", M, "»⟨$⟩f($g(0)$)l⟨$⟩");
        // CODE and EDOC pair; PAR is no bracket.
        row("‸CODE \"x\" EDOC", M, "⟨CODE⟩ \"x\" »⟨EDOC⟩");
        row("‸PAR BEGIN x END", None, "PAR BEGIN x END");
        row("PAR ‸BEGIN x END", M, "PAR ⟨BEGIN⟩ x »⟨END⟩");
        // Quote-stropped words.
        row("‸'BEGIN' x 'END'", M, "⟨'BEGIN'⟩ x »⟨'END'⟩");
    }

    void pairs()
    {
        QFETCH(QByteArray, text);
        const a68::PairResult result = match(text);
        QTEST(result.status, "status");
        QTEST(render(unmark(text).text, result), "marked");
    }

    // The caret word is reported whatever the outcome.
    void caretWord()
    {
        const a68::PairResult result = match("IF a THEN b O‸D");
        QCOMPARE(result.caretWord, (a68::ByteRange{12, 14}));
        QCOMPARE(result.jumpTarget, qsizetype(-1));
    }

    void bound_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("maxDistance");
        QTest::addColumn<PairStatus>("status");
        const QByteArray apart = farApart(200);  // END about 2.6 KB after BEGIN
        QTest::newRow("opener, partner beyond") << "‸" + apart << qsizetype(1000) << PairStatus::NotFound;
        QTest::newRow("opener, partner within") << "‸" + apart << qsizetype(4000) << PairStatus::Matched;
        const QByteArray closerLast = QByteArray(apart).insert(apart.lastIndexOf("END"), "‸");
        QTest::newRow("closer, partner beyond") << closerLast << qsizetype(1000) << PairStatus::NotFound;
        QTest::newRow("closer, partner within") << closerLast << qsizetype(4000) << PairStatus::Matched;
        // Not found within the bound says nothing about the rest; without a
        // bound in the way the same text is unmatched.
        const QByteArray open = "‸" + farApart(200, "x");
        QTest::newRow("no partner, bound first") << open << qsizetype(1000) << PairStatus::NotFound;
        QTest::newRow("no partner, text ends first") << open << qsizetype(4000) << PairStatus::Unmatched;
        // The window before the caret grows in steps up to the bound.
        const QByteArray far = farApart(2000);
        const QByteArray farCloser = QByteArray(far).insert(far.lastIndexOf("END"), "‸");
        QTest::newRow("closer 26 KB away") << farCloser << qsizetype(64 * 1024) << PairStatus::Matched;
        QTest::newRow("closer 26 KB away, bound 16 KB") << farCloser << qsizetype(16 * 1024) << PairStatus::NotFound;
    }

    void bound()
    {
        QFETCH(QByteArray, text);
        QFETCH(qsizetype, maxDistance);
        const a68::PairResult result = match(text, maxDistance);
        QTEST(result.status, "status");
        if (result.status == PairStatus::Matched)
            QCOMPARE(result.words.size(), size_t(2));
        else
            QVERIFY(result.jumpTarget < 0);
    }

    // A line longer than the bound is out of reach: its state at the caret
    // is known only from its start.
    void caretFarIntoALongLine()
    {
        const QByteArray text = QByteArray(5000, ' ') + "BEGIN x END";
        const a68::AnalysedText lines(text);
        QCOMPARE(a68::matchPairs(lines, 5000, {1000}).status, PairStatus::NotFound);
        QCOMPARE(a68::matchPairs(lines, 5000, {6000}).status, PairStatus::Matched);
    }

    // Where the lines up to the caret's are not lexed and the match may not
    // lex them, nothing is claimed.
    void unknownStates()
    {
        const Marked m = unmark("BEGIN\nx\n‸END\n");
        const a68::PairOptions noLexing{64 * 1024, 0};
        QCOMPARE(a68::matchPairs(PartlyLexed(m.text, 3).text, m.caret, noLexing).status, PairStatus::Matched);
        QCOMPARE(a68::matchPairs(PartlyLexed(m.text, 2).text, m.caret, noLexing).status, PairStatus::NotFound);
        QCOMPARE(a68::matchPairs(PartlyLexed(m.text, 2).text, m.caret).status, PairStatus::Matched);
    }

    // The boxes the editor draws round a word and the constructs the hints
    // call unclosed come from one rule: in the corpus's programs with
    // construct words taken out, the openers and closers the matcher finds
    // no partner for are those of the constructs the whole text's scan
    // reports unclosed and the closers it reports extra.
    void theBoxesAndTheHintsAgree_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QDir dir(QStringLiteral(ZORVIK_CORPUS_DIR));
        std::mt19937 random(33);
        for (const QString& name : dir.entryList({QStringLiteral("*.a68")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray program = file.readAll();
            const a68::AnalysedText whole(program);
            std::vector<a68::Token> words;
            for (const a68::Token& t : whole.allTokens())
                if (t.structure != a68::Structure::None)
                    words.push_back(t);
            QTest::newRow(qPrintable(name)) << program;
            for (int cut = 1; cut <= 3 && !words.empty(); ++cut) {
                QByteArray text = program;
                // Taken out from the end first, so that the places hold.
                std::vector<a68::Token> out;
                for (int k = 0; k < cut; ++k)
                    out.push_back(words[random() % words.size()]);
                std::sort(out.begin(), out.end(), [](const a68::Token& a, const a68::Token& b) { return a.start > b.start; });
                qsizetype last = -1;
                for (const a68::Token& t : out)
                    if (t.start != last) {
                        text.remove(t.start, t.end - t.start);
                        last = t.start;
                    }
                QTest::newRow(qPrintable(QStringLiteral("%1 less %2 words").arg(name).arg(cut))) << text;
            }
        }
    }

    void theBoxesAndTheHintsAgree()
    {
        QFETCH(QByteArray, text);
        const a68::AnalysedText analysed(text);
        const a68::PairScan scan = analysed.pairScan();
        std::set<qsizetype> reported;
        // Every word of an unclosed construct that may open one (a loop's
        // FOR, FROM, BY, TO, WHILE and DO each may).
        for (const std::vector<a68::ByteRange>& construct : scan.unclosed)
            for (const a68::ByteRange& word : construct)
                if (a68::pairPart(analysed.tokens(word.start, word.end).front().structure) == a68::PairPart::Opener)
                    reported.insert(word.start);
        for (const a68::ByteRange& closer : scan.extraClosers)
            reported.insert(closer.start);
        std::set<qsizetype> unmatched;
        for (const a68::Token& t : analysed.allTokens()) {
            const a68::PairPart part = a68::pairPart(t.structure);
            if (part != a68::PairPart::Opener && part != a68::PairPart::Closer)
                continue;
            const a68::PairResult r = analysed.pairsAt(t.start);
            QVERIFY(r.status == PairStatus::Matched || r.status == PairStatus::Unmatched);
            if (r.status == PairStatus::Unmatched)
                unmatched.insert(t.start);
        }
        if (unmatched != reported) {
            const auto describe = [&](const std::set<qsizetype>& places) {
                QStringList out;
                for (const qsizetype at : places) {
                    const std::vector<a68::Token> t = analysed.tokens(at, at + 1);
                    out << QStringLiteral("%1 at %2 of line %3")
                               .arg(QString::fromUtf8(t.empty() ? QByteArray("?") : analysed.textOf(t.front())))
                               .arg(at - analysed.lineStart(analysed.lineAt(at)))
                               .arg(QString::fromUtf8(analysed.lineText(analysed.lineAt(at)).toByteArray()));
                }
                return out.join(QStringLiteral(", "));
            };
            QFAIL(qPrintable(QStringLiteral("the matcher finds no partner for %1; the scan reports %2")
                                 .arg(describe(unmatched), describe(reported))));
        }
    }

    void emptyText()
    {
        const a68::AnalysedText lines("");
        QCOMPARE(a68::matchPairs(lines, 0).status, PairStatus::NoWord);
        QCOMPARE(a68::matchPairs(lines, 5).status, PairStatus::NoWord);
    }
};

QTEST_GUILESS_MAIN(TestA68Pairs)
#include "tst_a68pairs.moc"
