// Algol68Lexer in a real QsciScintilla on the offscreen platform, painting
// the editor's analysed text: the styles equal those of lexing the text in
// one go, the analysis's line states the core's, fonts and colours, fold
// levels and folding, restyling after edits (random ones against a fresh
// editor), idle styling of a large text, and the pair matcher over the
// editor's analysis.
#include "editor/lexers/algol68lexer.h"
#include "editor/lexers/scintillaanalysis.h"
#include "lexedtext.h"
#include "text/a68lexer.h"
#include "text/a68pairs.h"

#include <QRandomGenerator>
#include <QTest>
#include <Qsci/qsciscintilla.h>
#include <cmath>
#include <iterator>
#include <vector>

using Sci = QsciScintillaBase;

namespace {

// A bare editor with the lexer, not shown: nothing is styled unless a test
// asks for it.
struct Editor {
    QsciScintilla sci;
    ScintillaAnalysis* analysis = new ScintillaAnalysis(sci);
    Algol68Lexer lexer{analysis->text()};

    Editor()
    {
        QFont font(QStringLiteral("Courier New"));
        font.setPointSize(10);
        lexer.setBaseFont(font);
        sci.setLexer(&lexer);
    }
    long send(unsigned int message, unsigned long w = 0, long l = 0) { return sci.SendScintilla(message, w, l); }
    void setText(const QByteArray& text)
    {
        send(Sci::SCI_CLEARALL);
        sci.SendScintilla(Sci::SCI_APPENDTEXT, uintptr_t(text.size()), text.constData());
    }
    QByteArray text()
    {
        const long length = send(Sci::SCI_GETLENGTH);
        return QByteArray(static_cast<const char*>(sci.SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER)), length);
    }
    long length() { return send(Sci::SCI_GETLENGTH); }
    int lineCount() { return int(send(Sci::SCI_GETLINECOUNT)); }
    long lineStart(int line) { return send(Sci::SCI_POSITIONFROMLINE, line); }
    long endStyled() { return send(Sci::SCI_GETENDSTYLED); }
    // Everything, from the top.
    void styleAll() { send(Sci::SCI_COLOURISE, 0, -1); }
    // Up to `pos` from where styling stopped, as the view asks for it.
    void styleUpTo(long pos) { send(Sci::SCI_COLOURISE, length(), pos); }
    void insert(long pos, const QByteArray& text)
    {
        sci.SendScintilla(Sci::SCI_INSERTTEXT, uintptr_t(pos), text.constData());
    }
    void remove(long pos, long count) { send(Sci::SCI_DELETERANGE, pos, count); }
    std::vector<std::uint8_t> styles()
    {
        std::vector<std::uint8_t> out(static_cast<size_t>(length()));
        for (long i = 0; i < long(out.size()); ++i)
            out[size_t(i)] = std::uint8_t(send(Sci::SCI_GETSTYLEAT, i));
        return out;
    }
    // The lexer's state at each line's end, as the analysis keeps it.
    std::vector<int> lineStates()
    {
        std::vector<int> out;
        for (int line = 0; line < lineCount(); ++line)
            out.push_back(analysis->text().endStateOf(line));
        return out;
    }
    std::vector<int> foldLevels()
    {
        std::vector<int> out;
        for (int line = 0; line < lineCount(); ++line)
            out.push_back(int(send(Sci::SCI_GETFOLDLEVEL, line)));
        return out;
    }
    // Each line's fold depth, with h where it is a fold header.
    QByteArray foldPicture()
    {
        QByteArrayList parts;
        for (int level : foldLevels()) {
            QByteArray part = QByteArray::number((level & Sci::SC_FOLDLEVELNUMBERMASK) - Sci::SC_FOLDLEVELBASE);
            if (level & Sci::SC_FOLDLEVELHEADERFLAG)
                part += 'h';
            parts += part;
        }
        return parts.join(' ');
    }
};

// The styles of lexing the text in one go, the state carried in full.
std::vector<std::uint8_t> wholeText(const QByteArray& text)
{
    std::vector<std::uint8_t> styles(size_t(text.size()));
    a68::lexText(text, styles.data());
    return styles;
}

const QByteArray Sample = "#! a68g\r\n"
                          "BEGIN # sums #\r\n"
                          "  MODE M = STRUCT (INT i, REAL r);\r\n"
                          "  CO a comment\r\n"
                          "     over lines CO\r\n"
                          "  PR quiet PR\r\n"
                          "  FOR k FROM 1 TO UPB a DO\r\n"
                          "    s := s + \"a\"\"b\\\r\n"
                          "    cd\" + 16rff OVER 2; l: GO TO l\r\n"
                          "  OD;\r\n"
                          "  printf (($g(0) \"x\" n(k + 1)d l$, 1.5e-3));\r\n"
                          "  (a | b |: c | 'SKIP')\r\n"
                          "END \"unterminated\r\n";

}  // namespace

class TestAlgol68Lexer : public QObject {
    Q_OBJECT

private slots:
    void stylesAndStatesAreTheCores()
    {
        Editor e;
        e.setText(Sample);
        e.styleAll();
        const LexedText reference(Sample);
        QVERIFY(e.styles() == wholeText(Sample));
        const std::vector<int> states = e.lineStates();
        for (int line = 0; line < reference.lineCount(); ++line)
            QCOMPARE(states[size_t(line)], reference.endState(line));
    }

    void looks_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QColor>("colour");
        const QColor black(Qt::black);
        QTest::newRow("reserved word") << QByteArray("BEGIN") << true << false << black;
        QTest::newRow("mode word") << QByteArray("INT i") << true << false << QColor(0x00, 0x00, 0x99);
        QTest::newRow("comment") << QByteArray("over lines") << false << true << QColor(0x5f, 0x6b, 0x73);
        QTest::newRow("prelude operator") << QByteArray("OVER") << false << false << QColor(0x55, 0x1a, 0x8b);
        QTest::newRow("user mode") << QByteArray("M =") << false << false << QColor(0x00, 0x55, 0x77);
        QTest::newRow("identifier") << QByteArray("printf") << false << false << black;
        QTest::newRow("string") << QByteArray("\"x\"") << false << false << QColor(0x00, 0x6b, 0x00);
        QTest::newRow("number") << QByteArray("16rff") << false << false << QColor(0x98, 0x48, 0x00);
        QTest::newRow("format") << QByteArray("$g") << false << false << QColor(0x00, 0x66, 0x99);
        QTest::newRow("pragmat") << QByteArray("quiet") << false << false << QColor(0x80, 0x00, 0x80);
        QTest::newRow("error") << QByteArray("\"unterminated") << false << false << QColor(0x99, 0, 0);
    }

    void looks()
    {
        QFETCH(QByteArray, word);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QColor, colour);
        Editor e;
        e.setText(Sample);
        e.styleAll();
        const long at = Sample.indexOf(word);
        QVERIFY(at >= 0);
        const int style = int(e.send(Sci::SCI_GETSTYLEAT, at));
        // QScintilla stores exact weights as negative numbers.
        QCOMPARE(qAbs(e.send(Sci::SCI_STYLEGETWEIGHT, style)) > 400, bold);
        QCOMPARE(e.send(Sci::SCI_STYLEGETITALIC, style) != 0, italic);
        QCOMPARE(e.send(Sci::SCI_STYLEGETFORE, style), long(colour.red() | colour.green() << 8 | colour.blue() << 16));
        QCOMPARE(e.send(Sci::SCI_STYLEGETBACK, style), 0xFFFFFFL);
    }

    // Every style reads well on the paper (WCAG's 4.5:1 for text), and the
    // text that is no program never looks like program text.
    void coloursAreReadableAndTellTextFromCode()
    {
        Editor e;
        const auto luminance = [](QColor c) {
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        for (int style = 0; style < a68::StyleCount; ++style) {
            const double fore = luminance(e.lexer.color(style)), paper = luminance(e.lexer.paper(style));
            const double contrast = (qMax(fore, paper) + 0.05) / (qMin(fore, paper) + 0.05);
            QVERIFY2(contrast >= 4.5, qPrintable(e.lexer.description(style) + QString(": %1").arg(contrast)));
        }
        const QColor code = e.lexer.color(int(a68::Style::Identifier));
        for (a68::Style text : {a68::Style::String, a68::Style::Comment, a68::Style::Pragmat, a68::Style::Format})
            QVERIFY2(e.lexer.color(int(text)) != code, qPrintable(e.lexer.description(int(text))));
    }

    void baseFontReachesEveryStyle()
    {
        Editor e;
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(17);
        e.lexer.setBaseFont(font);
        for (int style = 0; style < a68::StyleCount; ++style) {
            QCOMPARE(e.lexer.font(style).pointSize(), 17);
            QCOMPARE(e.lexer.font(style).bold(), Algol68Lexer::isBoldStyle(style));
            QCOMPARE(e.lexer.font(style).italic(), Algol68Lexer::isItalicStyle(style));
        }
    }

    void foldLevels_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("levels");
        QTest::newRow("nested") << QByteArray("BEGIN\n IF a THEN\n  x\n FI;\n y\nEND\n") << QByteArray("0h 1h 2 1 1 0 0");
        QTest::newRow("one line") << QByteArray("BEGIN x END\ny\n") << QByteArray("0 0 0");
        QTest::newRow("FI; IF on one line")
            << QByteArray("IF a THEN\n x\nFI; IF b THEN\n y\nFI\n") << QByteArray("0h 1 0h 1 0 0");
        QTest::newRow("loop header on one line")
            << QByteArray("FOR i TO 3 DO\n x\nOD\n") << QByteArray("0h 1 0 0");
        // A loop folds from its first header word, wherever its DO is.
        QTest::newRow("loop header over lines")
            << QByteArray("FOR i\nTO 3\nDO\n x\nOD\n") << QByteArray("0h 1 1 1 0 0");
        QTest::newRow("FROM BY TO over lines")
            << QByteArray("FROM 1\nBY 2\nTO 9 DO\n x\nOD\n") << QByteArray("0h 1 1 1 0 0");
        QTest::newRow("WHILE over lines")
            << QByteArray("WHILE\n a > 0\nDO\n x\nOD\n") << QByteArray("0h 1 1 1 0 0");
        QTest::newRow("DO alone") << QByteArray("x;\nDO\n y\nOD\n") << QByteArray("0 0h 1 0 0");
        QTest::newRow("GO TO then DO") << QByteArray("GO TO l;\nDO\n y\nOD\n") << QByteArray("0 0h 1 0 0");
        QTest::newRow("header with a comment between")
            << QByteArray("FOR i # c\n # TO n\nDO x OD\n") << QByteArray("0h 2 0 0");
        QTest::newRow("loop over lines inside IF")
            << QByteArray("IF a THEN\n FOR i\n TO 3\n DO x OD\nFI\n") << QByteArray("0h 1h 2 1 0 0");
        QTest::newRow("loops one after another")
            << QByteArray("TO 3\nDO x OD; WHILE b\nDO y OD\n") << QByteArray("0h 0h 0 0");
        QTest::newRow("case over lines") << QByteArray("CASE\n i\nIN a,\n b\nESAC\n") << QByteArray("0h 1 1 1 0 0");
        QTest::newRow("case") << QByteArray("CASE i\nIN a,\n b\nESAC\n") << QByteArray("0h 1 1 0 0");
        QTest::newRow("comment over lines")
            << QByteArray("BEGIN\n CO a\n b\n c CO\nEND\n") << QByteArray("0h 1h 2 2 0 0");
        QTest::newRow("comment over two lines")
            << QByteArray("# a\n b #\nx\n") << QByteArray("0h 1 0 0");
        QTest::newRow("comments back to back")
            << QByteArray("# a\nb # # c\nd #\n") << QByteArray("0h 1 1 0");
        QTest::newRow("words in a string, a format, a pragmat")
            << QByteArray("\"BEGIN\"\n$ n(IF a THEN 1 ELSE 2 FI) $\nPR BEGIN PR\nx\n") << QByteArray("0 0 0 0 0");
        QTest::newRow("closers before openers") << QByteArray("END\nOD\nx\n") << QByteArray("0 0 0 0");
    }

    void foldLevels()
    {
        QFETCH(QByteArray, text);
        Editor e;
        e.setText(text);
        e.styleAll();
        QTEST(e.foldPicture(), "levels");
    }

    // The fold margin can use the levels: folding a BEGIN hides its body.
    void foldingHidesTheBody()
    {
        Editor e;
        e.sci.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        e.setText("BEGIN\n IF a THEN\n  x\n FI\nEND\ny\n");
        e.styleAll();
        e.sci.foldLine(0);
        QList<bool> visible;
        for (int line = 0; line < e.lineCount(); ++line)
            visible += e.send(Sci::SCI_GETLINEVISIBLE, line) != 0;
        QCOMPARE(visible, (QList<bool>{true, false, false, false, true, true, true}));
    }

    // Folding a loop from its first line hides the rest of its header and
    // its body, and leaves its OD standing, as a folded IF shows its FI.
    void foldingALoopHidesItsHeader()
    {
        Editor e;
        e.sci.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        e.setText("FOR i\nTO 3\nDO\n x\nOD;\ny\n");
        e.styleAll();
        e.sci.foldLine(0);
        QList<bool> visible;
        for (int line = 0; line < e.lineCount(); ++line)
            visible += e.send(Sci::SCI_GETLINEVISIBLE, line) != 0;
        QCOMPARE(visible, (QList<bool>{true, false, false, false, true, true, true}));
    }

    // Opening a comment changes every line after it: the analysis knows
    // at once, the painter paints the lines Scintilla asks for, and the
    // rest when they are asked for; an edit that leaves its line's end
    // state alone restyles that line only.
    void restylingFollowsChangedStates()
    {
        QByteArray text;
        for (int i = 0; i < 200; ++i)
            text += "x := 1;\n";
        Editor e;
        e.setText(text);
        e.styleAll();
        e.insert(0, "CO ");
        e.styleUpTo(e.lineStart(1));
        QCOMPARE(e.endStyled(), e.lineStart(1));
        QCOMPARE(a68::contextOf(e.analysis->text().endStateOf(199)), a68::Context::Comment);
        e.styleUpTo(e.length());
        QVERIFY(e.styles() == LexedText(e.text()).styles());

        e.insert(e.lineStart(1) - 1, " CO");
        e.styleUpTo(e.length());
        QVERIFY(e.styles() == LexedText(e.text()).styles());

        e.insert(e.lineStart(5), "y");
        e.styleUpTo(e.lineStart(6));
        QCOMPARE(e.endStyled(), e.lineStart(6));
    }

    // In a large text an opened comment restyles no more than what is asked
    // for at once; the rest waits until it is needed.
    void restylingPastTheAskedEndIsBounded()
    {
        QByteArray text;
        while (text.size() < 256 * 1024)
            text += "x := 1;\n";
        Editor e;
        e.setText(text);
        e.styleAll();
        e.insert(0, "# ");
        e.styleUpTo(e.lineStart(1));
        QCOMPARE(e.endStyled(), e.lineStart(1));
        e.styleUpTo(e.length());
        QVERIFY(e.styles() == LexedText(e.text()).styles());
    }

    // After any run of edits, with the view styling only up to where it
    // looks, finishing the styling gives what a fresh editor gives.
    void randomEdits_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 68u})
            QTest::newRow(QByteArray::number(seed).constData()) << seed;
    }

    void randomEdits()
    {
        QFETCH(quint32, seed);
        static const char* const pieces[] = {
            "CO", "CO ", "COMMENT ", "#", "\"", "\\", "\\\n", "\n", "\r\n", " ", "x", "BEGIN ", " END", "IF ",
            "FI", "PR ", "PRAGMAT", "$", "n(", "g(", ")", "(", "GO ", "TO ", "DO ", "OD", "1.5e3", "'", "é",
            "DISCO", "\"\"", "|:",
        };
        QRandomGenerator random(seed);
        Editor e;
        Editor fresh;
        e.setText(Sample);
        e.styleAll();
        for (int step = 0; step < 300; ++step) {
            const long length = e.length();
            const long pos = long(random.bounded(quint32(length + 1)));
            if (random.bounded(3) == 0 && length > 0) {
                e.remove(pos, qMin<long>(long(random.bounded(6)) + 1, length - pos));
            } else {
                e.insert(pos, pieces[random.bounded(int(std::size(pieces)))]);
            }
            // The view styles up to somewhere after the edit, or not at all.
            if (random.bounded(2) == 0)
                e.styleUpTo(qMin<long>(e.length(), pos + long(random.bounded(400))));
            if (step % 25 == 24) {
                e.styleUpTo(e.length());
                fresh.setText(e.text());
                fresh.styleAll();
                QVERIFY2(e.styles() == fresh.styles(), qPrintable(QString("step %1").arg(step)));
                QVERIFY(e.styles() == wholeText(e.text()));
                QCOMPARE(e.lineStates(), fresh.lineStates());
                QCOMPARE(e.foldLevels(), fresh.foldLevels());
            }
        }
    }

    // Idle styling up to the view, as the IDE's editor does: a jump to the
    // end of a large text whose every line state changes (a comment opened
    // at the top) styles a part at once and the rest in idle time.
    void idleStylingOfALargeText()
    {
        QByteArray text = "CO\n";
        while (text.size() < 4 * 1024 * 1024)
            text += "PROC f = (INT n) INT: IF n < 2 THEN n ELSE f (n - 1) + f (n - 2) FI;\n";
        text += "last";
        Editor e;
        e.sci.resize(600, 400);
        e.send(Sci::SCI_SETIDLESTYLING, Sci::SC_IDLESTYLING_TOVISIBLE);
        e.setText(text);
        e.sci.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e.sci));
        e.send(Sci::SCI_DOCUMENTEND);
        e.sci.viewport()->repaint();
        QVERIFY(e.endStyled() < e.length() / 2);
        QTRY_COMPARE_WITH_TIMEOUT(int(e.send(Sci::SCI_GETSTYLEAT, e.length() - 1)), int(a68::Style::Comment), 60000);
    }

    // The pair matcher reads the editor's analysis of Scintilla's buffer.
    void pairsThroughTheEditor()
    {
        Editor e;
        e.setText(Sample);
        e.styleAll();
        const a68::AnalysedText& lines = e.analysis->text();
        const LexedText reference(Sample);
        for (qsizetype caret = 0; caret <= Sample.size(); ++caret) {
            const a68::PairResult got = a68::matchPairs(lines, caret);
            const a68::PairResult want = a68::matchPairs(reference.analysed(), caret);
            QCOMPARE(got.status, want.status);
            QVERIFY(got.words == want.words);
            QCOMPARE(got.jumpTarget, want.jumpTarget);
        }
        const qsizetype od = Sample.indexOf("OD;");
        const a68::PairResult loop = a68::matchPairs(lines, od);
        QCOMPARE(loop.status, a68::PairStatus::Matched);
        QCOMPARE(loop.jumpTarget, Sample.indexOf("FOR k"));
    }

    // After an edit above them, lines not lexed again are not claimed by a
    // matcher that may lex nothing; one that may lexes what it reads, and
    // painting needs no lexing of its own.
    void pairsBeyondTheLexedText()
    {
        Editor e;
        e.setText(Sample);
        e.styleAll();
        e.insert(e.lineStart(1), " ");
        const a68::AnalysedText& lines = e.analysis->text();
        const qsizetype od = e.text().indexOf("OD;");
        QCOMPARE(a68::matchPairs(lines, od, {64 * 1024, 0}).status, a68::PairStatus::NotFound);
        QCOMPARE(a68::matchPairs(lines, od).status, a68::PairStatus::Matched);
        e.styleUpTo(e.length());
        QVERIFY(e.styles() == wholeText(e.text()));
    }
};

QTEST_MAIN(TestAlgol68Lexer)
#include "tst_algol68lexer.moc"
