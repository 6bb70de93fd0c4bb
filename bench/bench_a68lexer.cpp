// Algol 68 lexer benchmarks, each next to a reference measured in the same
// run: styling a whole 10 MB text with Algol68Lexer and with the Java lexer
// the editor used before; one typed character at the end and at the start
// of that text with each; a jump to the end of a 50 MB text styled in idle
// time with each; and marking keyword pairs on a caret move, with the
// partner within a screen and beyond the matcher's bound, next to
// Scintilla's own brace match.
//
//   bench_a68lexer [megabytes]
#include "benchutil.h"

#include "editor/lexers/javalexer.h"
#include "editor/sourceeditor.h"
#include "editor/lexers/algol68lexer.h"
#include "editor/lexers/scintillaanalysis.h"
#include "text/analysedtext.h"
#include "text/a68pairs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

enum class Which { Java, Algol68 };

// A bare editor with one of the two lexers, set up as the IDE's editor is
// where it matters to styling: UTF-8, the base font, idle styling up to the
// view.
struct Editor {
    QsciScintilla sci;
    ScintillaAnalysis* analysis = new ScintillaAnalysis(sci);
    JavaLexer java;
    Algol68Lexer algol68{analysis->text()};

    explicit Editor(Which which)
    {
        QFont font(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSize(11);
        sci.setUtf8(true);
        if (which == Which::Java) {
            java.setBaseFont(font);
            sci.setLexer(&java);
        } else {
            algol68.setBaseFont(font);
            sci.setLexer(&algol68);
        }
        sci.SendScintilla(Sci::SCI_SETIDLESTYLING, Sci::SC_IDLESTYLING_TOVISIBLE);
        sci.resize(745, 727);
    }
    void load(const QByteArray& text)
    {
        sci.SendScintilla(Sci::SCI_CLEARALL);
        sci.SendScintilla(Sci::SCI_APPENDTEXT, uintptr_t(text.size()), text.constData());
    }
    void show()
    {
        sci.show();
        sci.viewport()->repaint();
        QCoreApplication::processEvents();
    }
};

double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

// SCI_COLOURISE 0 -1 on a fresh editor holding the text.
double styleWhole(Which which, const QByteArray& text)
{
    Editor e(which);
    e.load(text);
    QElapsedTimer t;
    t.start();
    e.sci.SendScintilla(Sci::SCI_COLOURISE, 0, -1);
    return ms(t);
}

void typeChar(QsciScintilla& editor)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&editor, &press);
    QApplication::sendEvent(&editor, &release);
    QCoreApplication::processEvents();
    editor.viewport()->repaint();
}

// The IDE's editor with `which` highlighter and `text`, shown at the
// window's size and painted once.
void showWithText(SourceEditor& editor, Which which, const QByteArray& text)
{
    editor.setHighlighting(which == Which::Algol68 ? SourceEditor::Highlighting::Algol68 : SourceEditor::Highlighting::Java);
    editor.resize(745, 727);
    editor.setDocumentText(text, true);
    editor.show();
    editor.viewport()->repaint();
    QCoreApplication::processEvents();
}

// The mean cost of one typed character at the end and at the start, in the
// IDE's editor (whose set-up keeps a keystroke from costing the length of
// the text) shown, with the whole text styled; with the Algol 68 lexer the
// keyword pairs are marked on each keystroke too.
std::pair<double, double> typing(Which which, const QByteArray& text)
{
    SourceEditor editor;
    showWithText(editor, which, text);
    editor.SendScintilla(Sci::SCI_COLOURISE, 0, -1);
    editor.setFocus();
    const int n = 40;
    double cost[2];
    for (int where = 0; where < 2; ++where) {
        editor.SendScintilla(Sci::SCI_GOTOPOS, where == 0 ? editor.SendScintilla(Sci::SCI_GETLENGTH) : 0L);
        typeChar(editor);  // warm up the view at that place
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i)
            typeChar(editor);
        cost[where] = ms(t) / n;
    }
    return {cost[0], cost[1]};
}

struct Stall {
    double total = 0;   // ms until the end of the text is styled
    qint64 longest = 0; // ms, the longest gap between ticks of a 5 ms timer
};

// A jump to the end of the text in the IDE's editor, which styles up to the
// view in idle time: how long until the end is styled, and the longest time
// the window could not take events meanwhile.
Stall jumpToEnd(Which which, const QByteArray& text)
{
    SourceEditor editor;
    showWithText(editor, which, text);

    Stall stall;
    QTimer timer;
    timer.setInterval(5);
    QElapsedTimer sinceTick;
    QObject::connect(&timer, &QTimer::timeout, [&] { stall.longest = qMax(stall.longest, sinceTick.restart()); });
    QElapsedTimer t;
    t.start();
    sinceTick.start();
    timer.start();
    editor.SendScintilla(Sci::SCI_DOCUMENTEND);
    editor.viewport()->repaint();
    const long lastLine = editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, editor.SendScintilla(Sci::SCI_GETLINECOUNT) - 1);
    while (editor.SendScintilla(Sci::SCI_GETENDSTYLED) < lastLine && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    stall.total = ms(t);
    QCoreApplication::processEvents();
    stall.longest = qMax(stall.longest, sinceTick.elapsed());
    return stall;
}

constexpr int Indicator = 9;

// What the editor does on a caret move: match, then mark the words.
void markPairs(QsciScintilla& sci, const a68::AnalysedText& lines, qsizetype caret, std::vector<a68::ByteRange>& marked)
{
    const a68::PairResult result = a68::matchPairs(lines, caret);
    sci.SendScintilla(Sci::SCI_SETINDICATORCURRENT, Indicator);
    for (const a68::ByteRange& r : marked)
        sci.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, r.start, r.end - r.start);
    marked = result.words;
    for (const a68::ByteRange& r : marked)
        sci.SendScintilla(Sci::SCI_INDICATORFILLRANGE, r.start, r.end - r.start);
}

// The mean cost of a caret move to `caret` and back to `other`, marking
// pairs on each, per move.
double caretMoves(Editor& e, qsizetype caret, qsizetype other)
{
    QsciScintilla& sci = e.sci;
    const a68::AnalysedText& lines = e.analysis->text();
    std::vector<a68::ByteRange> marked;
    const int n = 500;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) {
        const qsizetype to = i % 2 == 0 ? caret : other;
        sci.SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(to));
        markPairs(sci, lines, to, marked);
    }
    return ms(t) / n;
}

// The same caret moves with Scintilla's brace match on a bracket instead.
double braceMoves(QsciScintilla& sci, qsizetype bracket, qsizetype other)
{
    const int n = 500;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) {
        const qsizetype to = i % 2 == 0 ? bracket : other;
        sci.SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(to));
        const long partner = sci.SendScintilla(Sci::SCI_BRACEMATCH, static_cast<unsigned long>(to), 0L);
        sci.SendScintilla(Sci::SCI_BRACEHIGHLIGHT, to, partner);
    }
    return ms(t) / n;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int mb = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;

    // The generated program, with a block of 40 lines in its middle for the
    // partner within a screen.
    QByteArray text = bench::algolText(qint64(mb) << 20);
    const qsizetype middle = text.indexOf('\n', text.size() / 2) + 1;
    QByteArray block = "BEGIN\n";
    for (int i = 0; i < 40; ++i)
        block += "  x := x + (i * i);\n";
    block += "END;\n";
    text.insert(middle, block);
    std::printf("# Algol 68 lexer: algol68 (Algol68Lexer) vs java (JavaLexer, the editor's lexer so far), %.1f MB\n",
                text.size() / 1048576.0);

    // Styling the whole text: alternate the two and take the median.
    std::vector<double> whole[2];
    for (int round = 0; round < 5; ++round)
        for (Which which : {Which::Java, Which::Algol68})
            whole[int(which)].push_back(styleWhole(which, text));
    const double java = bench::median(whole[0]), algol68 = bench::median(whole[1]);
    std::printf("style whole %.1f MB  java %8.1f ms  algol68 %8.1f ms  ratio %.2f (target <= 1.5, median of 5)\n",
                text.size() / 1048576.0, java, algol68, algol68 / java);

    // Typing.
    const auto [javaEnd, javaStart] = typing(Which::Java, text);
    const auto [algolEnd, algolStart] = typing(Which::Algol68, text);
    std::printf("typed char in %.1f MB  java     at end %7.3f ms  at start %7.3f ms\n", text.size() / 1048576.0,
                javaEnd, javaStart);
    std::printf("typed char in %.1f MB  algol68  at end %7.3f ms  at start %7.3f ms  end/start %.2f (target <= 2)"
                "  vs java: end %.2f start %.2f (target <= 1.2)\n",
                text.size() / 1048576.0, algolEnd, algolStart, algolEnd / algolStart, algolEnd / javaEnd,
                algolStart / javaStart);

    // A jump to the end of a large text, styled in idle time; for the
    // Algol 68 lexer also with a comment opened at the top, so that every
    // line's state changes.
    const QByteArray large = bench::algolText(qint64(5 * mb) << 20);
    const Stall javaJump = jumpToEnd(Which::Java, large);
    const Stall algolJump = jumpToEnd(Which::Algol68, large);
    const Stall algolComment = jumpToEnd(Which::Algol68, "CO\n" + large);
    for (const auto& [name, stall] : {std::pair{"java", javaJump}, std::pair{"algol68", algolJump},
                                      std::pair{"algol68, CO at the top", algolComment}})
        std::printf("jump to the end of %.0f MB, styled in idle time  %-22s  %8.1f ms  longest stall %4lld ms\n",
                    large.size() / 1048576.0, name, stall.total, static_cast<long long>(stall.longest));

    // Pair marking on caret moves, in a shown and fully styled editor.
    Editor e(Which::Algol68);
    e.load(text);
    e.show();
    e.sci.SendScintilla(Sci::SCI_COLOURISE, 0, -1);
    const qsizetype blockEnd = middle + block.lastIndexOf("END");
    const qsizetype blockStart = middle;
    const qsizetype lineFi = text.indexOf(" FI;", middle + block.size()) + 1;
    const qsizetype nearby = text.indexOf('\n', lineFi);
    const qsizetype paren = text.indexOf("(i * i)", middle);
    std::printf("mark pairs on a caret move in %.1f MB, per move (target < 1 ms within a screen):\n",
                text.size() / 1048576.0);
    std::printf("  FI, IF on its line           %7.4f ms\n", caretMoves(e, lineFi, nearby));
    std::printf("  END, BEGIN 41 lines above    %7.4f ms\n", caretMoves(e, blockEnd, nearby));
    std::printf("  BEGIN, END 41 lines below    %7.4f ms\n", caretMoves(e, blockStart, nearby));
    std::printf("  first BEGIN, END %4.1f MB on  %7.4f ms  (beyond the bound of %lld KB: not found)\n",
                text.size() / 1048576.0, caretMoves(e, 0, 6),
                static_cast<long long>(a68::PairOptions().maxDistance / 1024));
    std::printf("  last END, BEGIN %4.1f MB back %7.4f ms  (beyond the bound: not found)\n",
                text.size() / 1048576.0, caretMoves(e, text.lastIndexOf("END"), text.lastIndexOf("SKIP")));
    std::printf("  reference: SCI_BRACEMATCH on ( at the same place  %7.4f ms\n",
                braceMoves(e.sci, paren, nearby));
    return 0;
}
