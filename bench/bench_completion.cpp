// Help while writing: the completion list on Ctrl+Space and the hover text
// at the end of a 10 000-line program, each just after an edit inside a
// name (followed), after one that changes the structure (the names read
// again) and with nothing changed; the name analysis alone, next to lexing
// the same text; a typed character at the end of a 10 MB text with
// completion as you type on, next to off, and next to 1 KB.
//
//   bench_completion
#include "benchutil.h"

#include "editor/completion.h"
#include "editor/sourceeditor.h"
#include "text/a68lexer.h"
#include "text/analysedtext.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures figures(const std::vector<double>& ms)
{
    return {bench::median(ms), ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end())};
}

QByteArray linesOfProgram(int lines)
{
    QByteArray text = bench::algolText(qint64(lines) * 62);
    return text;
}

void typeOnNewLineAtEnd(SourceEditor& editor, const char* word)
{
    editor.SendScintilla(Sci::SCI_DOCUMENTEND);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, QString::fromLatin1(word));
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = 100;

    SourceEditor editor;
    editor.resize(745, 576);
    editor.show();
    QByteArray program = linesOfProgram(10000);
    editor.setDocumentText(program, true);
    const int lines = int(editor.SendScintilla(Sci::SCI_GETLINECOUNT));
    std::printf("# help while writing: %d lines, %.2f MB\n", lines, program.size() / 1048576.0);
    Completion& c = editor.completion();
    c.setAsYouType(false);
    typeOnNewLineAtEnd(editor, "f");

    // Ctrl+Space and hover just after an edit: a letter typed into the
    // name at the caret (the names followed), or a semicolon typed and
    // taken back (the names read again); and with nothing changed.
    const auto nameEdit = [&] {
        QTest::keyClick(&editor, Qt::Key_I);
        QTest::keyClick(&editor, Qt::Key_Backspace);
    };
    const auto structuralEdit = [&] {
        QTest::keyClick(&editor, Qt::Key_Semicolon);
        QTest::keyClick(&editor, Qt::Key_Backspace);
    };
    const int use = int(editor.bytes().toByteArray().lastIndexOf("count")) + 2;
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const Case cases[] = {{"after a letter typed in a name", nameEdit},
                          {"after a ; typed and deleted  ", structuralEdit},
                          {"unchanged                    ", [] {}}};
    for (const Case& k : cases) {
        std::vector<double> list, hover;
        for (int i = 0; i < runs; ++i) {
            k.edit();
            QElapsedTimer t;
            t.start();
            c.complete();
            list.push_back(t.nsecsElapsed() / 1e6);
            if (!c.isListShown()) {
                std::fprintf(stderr, "no list shown\n");
                return 1;
            }
            editor.SendScintilla(Sci::SCI_AUTOCCANCEL);
            k.edit();
            t.restart();
            const QString text = c.hoverText(use);
            hover.push_back(t.nsecsElapsed() / 1e6);
            if (text.isEmpty()) {
                std::fprintf(stderr, "no hover text\n");
                return 1;
            }
        }
        const Figures l = figures(list), h = figures(hover);
        std::printf("%d lines, %s  Ctrl+Space median %7.3f ms worst %7.3f ms (target 20)  hover median %7.3f ms "
                    "worst %7.3f ms (target 10), %d runs\n",
                    lines, k.what, l.median, l.worst, h.median, h.worst, runs);
    }

    // The analysis alone, next to lexing the same text once.
    {
        std::vector<double> analysis, lexing;
        std::vector<std::uint8_t> styles(size_t(program.size()));
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            const a68::AnalysedText index(program);
            index.readNames();
            analysis.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            a68::lexText(program, styles.data());
            lexing.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("names of %.2f MB  median %7.3f ms; lexing it alone %7.3f ms (reference)\n",
                    program.size() / 1048576.0, figures(analysis).median, figures(lexing).median);
    }

    // A typed character at the end of 10 MB, in a name of more than three
    // letters, with completion as you type on and off; and on at the end of
    // 1 KB, for what showing the list costs by itself. The first keystroke
    // after a load reads the lexer states from the top, once.
    for (qint64 size : {qint64(1024), qint64(1536 * 1024), qint64(10 * 1024 * 1024)}) {
    const QByteArray large = bench::algolText(size);
    editor.setDocumentText(large, true);
    typeOnNewLineAtEnd(editor, "prin");
    editor.SendScintilla(Sci::SCI_AUTOCCANCEL);
    for (bool on : {false, true, false, true}) {
        c.setAsYouType(on);
        std::vector<double> typed;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(&editor, Qt::Key_T);
            typed.push_back(t.nsecsElapsed() / 1e6);
            QTest::keyClick(&editor, Qt::Key_Backspace);
            editor.SendScintilla(Sci::SCI_AUTOCCANCEL);
        }
        const Figures f = figures(typed);
        std::printf("typed char at the end of %8.3f MB, complete as you type %-3s  median %7.3f ms  worst %7.3f ms\n",
                    large.size() / 1048576.0, on ? "on" : "off", f.median, f.worst);
    }
    }
    return 0;
}
