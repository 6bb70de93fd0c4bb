// Whole programs of the kind people write (tests/corpus/*.a68; a68g
// accepts each, see tst_corpus_a68g): the lexer styles no byte of them as
// an error and leaves nothing open at the end, every construct word and
// bracket finds its partner, and every fold region closes.
#include "corpusrows.h"
#include "text/a68lexer.h"
#include "text/a68pairs.h"
#include "lexedtext.h"

#include <QFile>
#include <QTest>

namespace {

// A structure token with its byte range in the whole text, the end exclusive; matchPairs takes
// such offsets.
struct Word {
    a68::Structure token;
    qsizetype start;
    qsizetype end;
};

// lexLine reports offsets within its line, so lineStart must be set before each call: a token at 2
// to 7 in a line that starts at 40 is kept as 42 to 47.
class Words : public a68::StructureSink {
public:
    std::vector<Word> words;
    qsizetype lineStart = 0;
    void token(a68::Structure token, int start, int end) override
    {
        words.push_back({token, lineStart + start, lineStart + end});
    }
};

}  // namespace

class TestCorpus : public QObject {
    Q_OBJECT

private slots:
    void programs_data()
    {
        addCorpusRows();
    }

    void programs()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const LexedText lines(file.readAll());
        const QByteArray text = lines.text();

        const auto error = std::find(lines.styles().begin(), lines.styles().end(), std::uint8_t(a68::Style::Error));
        // There is one style for each byte, so the distance to the first error style is also its
        // offset in the text.
        const qsizetype at = error - lines.styles().begin();
        QVERIFY2(error == lines.styles().end(),
                 qPrintable(QStringLiteral("an error at line %1: %2")
                                .arg(lines.lineAt(at) + 1)
                                .arg(QString::fromUtf8(text.mid(lines.lineStart(lines.lineAt(at)), 80)))));
        // A string or comment left open would end the last line in another context than Code.
        QCOMPARE(a68::contextOf(lines.endState(lines.lineCount() - 1)), a68::Context::Code);

        Words words;
        int depth = 0;
        // Each line is lexed again from its stored start state, this time with a sink, to collect
        // the structure tokens and fold counts.
        for (int line = 0; line < lines.lineCount(); ++line) {
            words.lineStart = lines.lineStart(line);
            const QByteArrayView bytes = lines.lineText(line, lines.lineStart(line + 1) - words.lineStart);
            std::vector<std::uint8_t> styles(size_t(bytes.size()));
            const a68::LineResult result = a68::lexLine(bytes, lines.stateAt(line), styles.data(), &words);
            depth += result.foldOpens - result.foldCloses - result.foldClosesAfter;
            // Checked after every line: a close ahead of its open would be evened out later and
            // still end at 0.
            QVERIFY(depth >= 0);
        }
        QCOMPARE(depth, 0);
        // Without any token the loop below would pass having checked nothing.
        QVERIFY(!words.words.empty());
        for (const Word& w : words.words) {
            const a68::PairResult pairs = a68::matchPairs(lines.analysed(), w.start);
            const QByteArray where = text.mid(w.start, w.end - w.start) + " at line "
                                     + QByteArray::number(lines.lineAt(w.start) + 1);
            QVERIFY2(pairs.status == a68::PairStatus::Matched, where.constData());
            // The word found at the token's start must be that same token, not a neighbour that
            // touches it.
            QVERIFY2(pairs.caretWord == (a68::ByteRange{w.start, w.end}), where.constData());
            // A match holds at least two words, the token and a partner.
            QVERIFY2(pairs.words.size() >= 2, where.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestCorpus)
#include "tst_corpus.moc"
