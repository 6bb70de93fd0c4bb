// Find and replace over large generated Algol 68 texts, each next to a
// baseline over the same bytes: one find step against
// std::string_view::find, and replace all against a bare Scintilla loop of
// SCI_SEARCHINTARGET / SCI_REPLACETARGET with notifications off.
#include "fakedialogs.h"
#include "editor/sourceeditor.h"
#include "search/finddialog.h"
#include "search/replacedialog.h"
#include "search/searchcontroller.h"
#include "search/searchstate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <sys/resource.h>

namespace {

// About `bytes` of Algol 68, lines joined by CR LF. With a word, there are
// `lines` lines, each holding the word once and padded to an equal length.
QByteArray algolText(qsizetype bytes, const char* word = nullptr, int lines = 0)
{
    // Each shape is formatted with the line number passed three times; a shape with fewer %d
    // simply ignores the rest.
    static const char* const shapes[] = {
        "PROC fib%d = (INT n) INT: IF n < 2 THEN n ELSE fib%d(n - 1) + fib%d(n - 2) FI;",
        "  FOR i FROM 1 TO %d DO print((\"value \", whole(i, 0), new line)) OD;",
        "  REAL x%d := sqrt(%d.0) * pi; # a comment about step %d #",
        "  [1:%d] INT table; table[1] := 0; CO fill it later CO",
        "  IF a%d > b THEN a%d := b ELIF c = %d THEN skip FI;",
    };
    // Two bytes of each line's share go to CR LF: 10 << 20 bytes over 100000 lines is 104 a line,
    // so 102 of text. A word therefore needs a nonzero `lines`.
    const int lineLength = word ? int(bytes / lines) - 2 : 0;
    QByteArray text;
    // Without a word the last line may run past `bytes`; the spare 256 take it without a
    // reallocation.
    text.reserve(bytes + 256);
    char line[512];
    for (int n = 0; word ? n < lines : text.size() < bytes; ++n) {
        int length = std::snprintf(line, sizeof line, shapes[n % 5], n, n, n);
        if (word) {
            length += std::snprintf(line + length, sizeof line - length, " %s := %d;", word, n);
            // Padding only lengthens: a line already at lineLength or beyond stays as it is.
            while (length < lineLength && length < int(sizeof line) - 1)
                line[length++] = ' ';
        }
        // The break goes before every line but the first, so the text ends without one.
        if (!text.isEmpty())
            text.append("\r\n");
        text.append(line, length);
    }
    return text;
}

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The high-water mark of the whole process, in kilobytes on Linux. It never falls, so a later
// reading includes whatever ran before.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// An editor and the search commands in a plain window.
struct SearchBench {
    // Declared first, so destroyed last: the controller goes before the editor it refers to, which
    // the window deletes as its child.
    QWidget window;
    SourceEditor* editor = new SourceEditor(&window);
    FakeDialogs dialogs;
    SearchController search{*editor, dialogs, &window};
    SearchBench() { dialogs.unscripted = FakeDialogs::Unscripted::Default; }
    QString lastShown() const { return dialogs.shown.empty() ? QString() : dialogs.shown.back().text; }
};

// The smallest result of `run`, which returns its own time in milliseconds, so that its checks
// stay outside the clock.
template <class F>
double bestOf(int runs, F run)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, run());
    return best;
}

void findStep()
{
    const char* word = "endofrunningsum";
    QByteArray text = algolText(50 << 20);
    const qsizetype at = text.size() - 4096;
    // The leading space puts the word itself at `at` + 1, the position both searches are checked
    // against.
    text.insert(at, QByteArray(" ") + word + " ");
    SearchBench ide;
    ide.editor->setDocumentText(text, true);
    text.clear();
    // A view into the editor's text, not a copy, so it is used up before any command runs on the
    // editor.
    const QByteArrayView bytes = ide.editor->bytes();
    const double mb = double(bytes.size()) / (1 << 20);

    const double sv = bestOf(3, [&] {
        QElapsedTimer t;
        t.start();
        const size_t found = std::string_view(bytes.data(), size_t(bytes.size())).find(word);
        const double elapsed = ms(t);
        if (found != size_t(at + 1))
            std::printf("string_view::find went wrong\n");
        return elapsed;
    });
    std::printf("find step, %.1f MB, word near the end: std::string_view::find   %8.2f ms\n", mb, sv);

    ide.search.findMenuItemClick();
    // The second spelling differs from the text in case, so it can only be found when case is
    // ignored.
    for (const auto& [label, findText, cs] :
         {std::tuple{"case matched", word, CaseSensitivity::Match},
          std::tuple{"case ignored", "EndOfRunningSum", CaseSensitivity::Ignore}}) {
        ide.search.findDialog().setFindText(QString::fromLatin1(findText));
        ide.search.findDialog().setCaseSensitivity(cs);
        const double step = bestOf(3, [&] {
            // Back to the start before each run, so that all three cover the same stretch of text.
            ide.search.state().FPos = 0;
            QElapsedTimer t;
            t.start();
            ide.search.FindDialog1Find();
            const double elapsed = ms(t);
            if (ide.editor->selectionStartPos() != at + 1)
                std::printf("find step went wrong\n");
            return elapsed;
        });
        std::printf("find step, %.1f MB, word near the end: FindDialog1Find, %s %8.2f ms  (%.2fx)\n", mb, label,
                    step, step / sv);
    }
}

// The baseline: loads `text` into an editor of its own and times the replacing alone. `count`
// returns the number of replacements.
double bareReplaceLoop(const QByteArray& text, const char* word, const char* by, bool matchCase, int& count)
{
    QsciScintilla sci;
    sci.setUtf8(true);
    sci.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    sci.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, text.size(), text.constData());
    // Drops the undo step of the load, leaving only the replacements to be recorded.
    sci.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    sci.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, matchCase ? QsciScintillaBase::SCFIND_MATCHCASE : 0);
    const long wordLength = long(std::strlen(word)), byLength = long(std::strlen(by));
    QElapsedTimer t;
    t.start();
    long from = 0;
    count = 0;
    for (;;) {
        sci.SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, from);
        // Read anew each time, since a replacement changes the length: "runningsum" to "total"
        // takes 5 bytes off. The search also narrows the target to its hit.
        sci.SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, sci.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        if (sci.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, wordLength, word) < 0)
            break;
        sci.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, byLength, by);
        // Going on after the inserted text keeps it from being searched again. A hit at 60 to 70
        // becomes 60 to 65, and the next search starts at 65.
        from = sci.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
        ++count;
    }
    return ms(t);
}

// Both case settings start from the same untouched `text`, each with fresh editors, because a run
// uses up its occurrences.
void replaceAll(qsizetype bytes, int occurrences)
{
    const char* word = "runningsum";
    const QByteArray text = algolText(bytes, word, occurrences);
    const double mb = double(text.size()) / (1 << 20);
    // Counted in the text itself, to hold against the loop's count and the dialog's last message
    // in the printed line.
    const int actual = int(text.count(word));

    for (const bool matchCase : {true, false}) {
        int bareCount = 0;
        const double bare = bareReplaceLoop(text, matchCase ? word : "RunningSum", "total", matchCase, bareCount);

        SearchBench ide;
        ide.editor->setDocumentText(text, true);
        ide.search.replaceMenuItemClick();
        ReplaceDialog& dialog = ide.search.replaceDialog();
        dialog.setFindText(matchCase ? QString::fromLatin1(word) : QStringLiteral("RunningSum"));
        dialog.setReplaceText(QStringLiteral("total"));
        dialog.setCaseSensitivity(matchCase ? CaseSensitivity::Match : CaseSensitivity::Ignore);
        QElapsedTimer t;
        t.start();
        dialog.replaceAllButton()->click();
        const double ours = ms(t);
        std::printf("replace all, %.1f MB, %d occurrences, %s: bare Scintilla loop %8.1f ms (%d), "
                    "ReplaceDialog1Replace %8.1f ms  (%.2fx) [%s]\n",
                    mb, actual, matchCase ? "case matched" : "case ignored", bare, bareCount, ours, ours / bare,
                    qPrintable(ide.lastShown()));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed; a value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    findStep();
    std::printf("peak memory after find: %ld MB\n", peakKilobytes() / 1024);
    replaceAll(10 << 20, 100000);
    // Twice the bytes and twice the occurrences keep 104 bytes a line, so a time that grows
    // linearly should about double.
    replaceAll(20 << 20, 200000);
    std::printf("peak memory: %ld MB\n", peakKilobytes() / 1024);
    return 0;
}
