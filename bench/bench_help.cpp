// What help while writing costs a keystroke, and how soon it answers, in
// the IDE's window, each figure next to the same figure from other builds
// (an earlier one named with --against) measured in the same run, in turns:
//   - a typed character (a letter in a word of four, so that the list as
//     you type opens) at the end of a 10 MB text, with either highlighter;
//   - the same in texts of 100, 1 000, 10 000 and 40 000 declarations in
//     scope (one a line), at their end;
//   - Ctrl+Space and the hover on a name, each just after a ; was typed and
//     deleted (an edit that changes the structure), at 1k, 10k, 30k and
//     100k lines: median and worst of 100;
//   - the first keystrokes after opening 200 MB: each keystroke, and the
//     processor time the process used in the ten seconds after them.
// A build without help while writing types without it, and has no Ctrl+Space
// or hover figures (n/a). The source builds in any build of the IDE from
// before help while writing on: copy it into that tree's bench/ folder.
//
//   bench_help [--against OTHER_BENCH_HELP ...] [--quick]
#include "benchutil.h"

#include "app/tt_mainform.h"
#include "document/document.h"
#include "editor/sourceeditor.h"
#include "toolchain/platformshell.h"

#if __has_include("editor/completion.h")
#include "editor/completion.h"
#define HAS_COMPLETION 1
#endif

#include <QApplication>
#include <QKeyEvent>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

namespace {

using Sci = QsciScintillaBase;

double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

double middle(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double worst(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

double cpuSeconds()
{
#ifndef Q_OS_WIN
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
#else
    return 0;
#endif
}

// ---- Texts ----

QByteArray programOf(qint64 bytes)
{
    return bench::algolText(bytes);
}

// `count` declarations in one range, one a line, the range still open at
// the end where the typing goes.
QByteArray declarations(int count)
{
    QByteArray text = "BEGIN\n";
    for (int i = 0; i < count; ++i)
        text += "  PROC compute" + QByteArray::number(100000 + i) + " = (INT a, REAL x) REAL: a * x + "
                + QByteArray::number(i) + ";\n";
    return text;
}

// ---- The window a child measures ----

struct Ide {
    FakeDialogs dialogs;
    std::unique_ptr<Shell> shell = makePlatformShell();
    TTMainForm form{(bench::answerAtOnce(dialogs), dialogs), *shell};
    SourceEditor& editor() { return *form.editWin(); }

    Ide()
    {
        form.resize(1000, 760);
        form.show();
        form.editWin()->viewport()->repaint();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    }
    void open(const QString& path)
    {
        dialogs.defaultFile = path;
        form.document().Open();
        editor().setFocus();
        QCoreApplication::processEvents();
    }
    void key(int key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&editor(), &press);
        QApplication::sendEvent(&editor(), &release);
        QCoreApplication::processEvents();
        editor().viewport()->repaint();
    }
    void type(const QString& text)
    {
        for (const QChar c : text)
            key(c == QLatin1Char('\n') ? int(Qt::Key_Return) : int(c.toUpper().unicode()),
                c == QLatin1Char('\n') ? QStringLiteral("\r") : QString(c));
    }
    // What the window does by itself after an edit or an open, until it is
    // done: its idle work, the names read as typing pauses.
    void settle(int maxMs = 60000)
    {
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 400);
#ifdef HAS_COMPLETION
#if __has_include("text/analysedtext.h")
        // As after a first request: the names read on between the events.
        editor().completion().readNames(std::chrono::microseconds(0));
#endif
        while (!editor().completion().namesCurrent() && t.elapsed() < maxMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
#endif
        while (editor().SendScintilla(Sci::SCI_GETENDSTYLED) < editor().SendScintilla(Sci::SCI_GETLENGTH)
               && t.elapsed() < maxMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

// ---- Child scenarios; each prints its figures on one line ----

// Keys typed on a line of their own at the end. "x": one x after another,
// a word that grows past three letters, which completion as you type looks
// up and finds nothing for. "list": a t typed into "prin" and taken back
// untimed, so that the list opens each time (a build without completion
// types the t alone).
int typeScenario(const QString& path, const QString& highlighting, const QString& what, int n)
{
    Ide ide;
    ide.open(path);
    if (highlighting == QLatin1String("algol68"))
        ide.editor().setHighlighting(SourceEditor::Highlighting::Algol68);
    ide.editor().SendScintilla(Sci::SCI_DOCUMENTEND);
    const bool list = what == QLatin1String("list");
    ide.type(list ? QStringLiteral("\nprin") : QStringLiteral("\n"));
    ide.editor().SendScintilla(Sci::SCI_AUTOCCANCEL);
    ide.settle();
    std::vector<double> typed;
    for (int i = 0; i < n + 3; ++i) {
        QElapsedTimer t;
        t.start();
        if (list)
            ide.key(Qt::Key_T, QStringLiteral("t"));
        else
            ide.key(Qt::Key_X, QStringLiteral("x"));
        if (i >= 3)  // the first few warm the view at that place, and make the word long enough
            typed.push_back(ms(t));
        if (list) {
            ide.key(Qt::Key_Backspace, QString());
            ide.editor().SendScintilla(Sci::SCI_AUTOCCANCEL);
            QCoreApplication::processEvents();
        }
    }
    std::printf("%.4f %.4f\n", middle(typed), worst(typed));
    return 0;
}

// Ctrl+Space and the hover on the last "count", each after a ; typed and
// deleted at the end.
int helpScenario(const QString& path, int n)
{
#ifdef HAS_COMPLETION
    Ide ide;
    ide.open(path);
    SourceEditor& e = ide.editor();
    e.SendScintilla(Sci::SCI_DOCUMENTEND);
    ide.type(QStringLiteral("\nf"));
    ide.settle();
    Completion& c = e.completion();
    c.setAsYouType(false);
    const int use = int(e.bytes().toByteArray().lastIndexOf("count")) + 2;
    std::vector<double> list, hover;
    const auto structuralEdit = [&] {
        ide.key(Qt::Key_Semicolon, QStringLiteral(";"));
        ide.key(Qt::Key_Backspace, QString());
    };
    for (int i = 0; i < n; ++i) {
        structuralEdit();
        QElapsedTimer t;
        t.start();
        c.complete();
        list.push_back(ms(t));
        if (!c.isListShown()) {
            std::fprintf(stderr, "no list shown\n");
            return 1;
        }
        e.SendScintilla(Sci::SCI_AUTOCCANCEL);
        structuralEdit();
        t.restart();
        const QString text = c.hoverText(use);
        hover.push_back(ms(t));
        if (text.isEmpty()) {
            std::fprintf(stderr, "no hover text at %d (run %d): read %d '%s'\n", use, i, int(c.namesCurrent()),
                         e.bytes().sliced(use - 10, 20).toByteArray().constData());
            return 1;
        }
    }
    std::printf("%.4f %.4f %.4f %.4f\n", middle(list), worst(list), middle(hover), worst(hover));
#else
    Q_UNUSED(path);
    Q_UNUSED(n);
    std::printf("n/a\n");
#endif
    return 0;
}

// The first keystrokes after an open: each timed, then the processor time
// the next ten seconds take.
int firstKeysScenario(const QString& path, int n)
{
    Ide ide;
    QElapsedTimer open;
    open.start();
    ide.open(path);
    const double openMs = ms(open);
    std::vector<double> keys;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        ide.key(Qt::Key_X, QStringLiteral("x"));
        keys.push_back(ms(t));
    }
    const double before = cpuSeconds();
    QEventLoop idle;
    QTimer::singleShot(10000, &idle, &QEventLoop::quit);
    idle.exec();
    const double busy = cpuSeconds() - before;
    std::printf("%.1f %.4f %.4f %.4f %.2f %.1f\n", openMs, keys.front(), middle(keys), worst(keys), busy,
                bench::peakMB());
    return 0;
}

int child(const QStringList& args)
{
    const QString scenario = args.value(0);
    if (scenario == QLatin1String("type"))
        return typeScenario(args.value(1), args.value(2), args.value(3), args.value(4).toInt());
    if (scenario == QLatin1String("help"))
        return helpScenario(args.value(1), args.value(2).toInt());
    if (scenario == QLatin1String("firstkeys"))
        return firstKeysScenario(args.value(1), args.value(2).toInt());
    std::fprintf(stderr, "unknown scenario\n");
    return 2;
}

// ---- The parent: inputs, turns, figures ----

struct Build {
    QString name;
    QString program;
};

// Runs a child of each build in turns, `rounds` times; each build's
// numbers, the median of the rounds for each.
std::vector<std::vector<double>> inTurns(const std::vector<Build>& builds, const QStringList& args, int rounds,
                                         const QProcessEnvironment& env)
{
    std::vector<std::vector<std::vector<double>>> runs(builds.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t b = 0; b < builds.size(); ++b) {
            QProcess child;
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(builds[b].program, QStringList{QStringLiteral("child")} + args);
            if (!child.waitForFinished(900000) || child.exitCode() != 0) {
                std::fprintf(stderr, "%s %s failed\n", qPrintable(builds[b].name), qPrintable(args.join(' ')));
                continue;
            }
            const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
            std::vector<double> numbers;
            for (const QString& word : out.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                bool ok = false;
                const double v = word.toDouble(&ok);
                numbers.push_back(ok ? v : -1);
            }
            runs[b].push_back(numbers);
        }
    std::vector<std::vector<double>> out(builds.size());
    for (size_t b = 0; b < builds.size(); ++b) {
        if (runs[b].empty())
            continue;
        for (size_t k = 0; k < runs[b].front().size(); ++k) {
            std::vector<double> column;
            for (const std::vector<double>& r : runs[b])
                if (k < r.size())
                    column.push_back(r[k]);
            out[b].push_back(middle(column));
        }
    }
    return out;
}

QString figure(const std::vector<double>& numbers, size_t k, const char* format = "%8.3f")
{
    if (k >= numbers.size() || numbers[k] < 0)
        return QStringLiteral("     n/a");
    return QString::asprintf(format, numbers[k]);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("child"))
        return child(args.mid(1));

    std::vector<Build> builds{{QStringLiteral("this"), QCoreApplication::applicationFilePath()}};
    bool quick = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--against") && i + 1 < args.size())
            builds.push_back({args[i + 1], args[i + 1]}), ++i;
        else if (args[i] == QLatin1String("--quick"))
            quick = true;
    }
    QTemporaryDir dir;
    // Each child's preferences apart from the user's: the defaults.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    const int rounds = quick ? 1 : 3;
    std::printf("# help while writing, in the IDE's window; builds:");
    for (size_t b = 0; b < builds.size(); ++b)
        std::printf(" [%zu] %s", b, qPrintable(builds[b].name));
    std::printf("\n# each figure the median of %d runs of each build in turns; ms unless stated\n", rounds);
    const auto row = [&](const QString& what, const std::vector<std::vector<double>>& got, const char* unit) {
        std::printf("%-58s", qPrintable(what));
        for (size_t b = 0; b < got.size(); ++b)
            std::printf("  [%zu] %s", b, qPrintable(figure(got[b], 0) + QLatin1String(unit)));
        std::printf("\n");
        std::fflush(stdout);
    };

    // A typed character at the end of 10 MB.
    const QString tenMb = dir.filePath(QStringLiteral("ten.a68"));
    bench::writeFile(tenMb, programOf(10 << 20));
    for (const char* highlighting : {"java", "algol68"}) {
        const auto got =
            inTurns(builds, {QStringLiteral("type"), tenMb, QLatin1String(highlighting), QStringLiteral("x"), "40"},
                    rounds, env);
        row(QStringLiteral("typed char at the end of 10 MB, %1 highlighting").arg(highlighting), got, "");
    }
    {
        const auto got = inTurns(builds, {QStringLiteral("type"), tenMb, QStringLiteral("java"), QStringLiteral("list"), "40"},
                                 rounds, env);
        row(QStringLiteral("  the same, a letter that opens the list as you type"), got, "");
    }
    // ... and in texts of many declarations in scope.
    for (int count : {100, 1000, 10000, 40000}) {
        const QString path = dir.filePath(QStringLiteral("decl%1.a68").arg(count));
        const QByteArray text = declarations(count);
        bench::writeFile(path, text);
        const auto got =
            inTurns(builds, {QStringLiteral("type"), path, QStringLiteral("java"), QStringLiteral("x"), "40"}, rounds, env);
        row(QStringLiteral("typed char, %1 declarations in scope (%2 MB)").arg(count).arg(text.size() / 1048576.0, 0, 'f', 2),
            got, "");
    }
    // Ctrl+Space and hover after a structural edit.
    for (int lines : {1000, 10000, 30000, 100000}) {
        const QString path = dir.filePath(QStringLiteral("lines%1.a68").arg(lines));
        bench::writeFile(path, programOf(qint64(lines) * 62));
        const auto got = inTurns(builds, {QStringLiteral("help"), path, quick ? "20" : "100"}, 1, env);
        std::printf("%-58s", qPrintable(QStringLiteral("Ctrl+Space, hover after a ; typed and deleted, %1 lines").arg(lines)));
        for (size_t b = 0; b < got.size(); ++b)
            std::printf("  [%zu] list %s worst %s hover %s worst %s", b, qPrintable(figure(got[b], 0)),
                        qPrintable(figure(got[b], 1)), qPrintable(figure(got[b], 2)), qPrintable(figure(got[b], 3)));
        std::printf("   (targets: list 20, hover 10, worst of %s)\n", quick ? "20" : "100");
        std::fflush(stdout);
    }
    // The first keystrokes after opening 200 MB.
    {
        const QString path = dir.filePath(QStringLiteral("large.a68"));
        bench::writeFile(path, programOf(qint64(quick ? 50 : 200) << 20));
        const auto got = inTurns(builds, {QStringLiteral("firstkeys"), path, "20"}, 1, env);
        for (size_t b = 0; b < got.size(); ++b)
            std::printf("first 20 keys after opening %d MB  [%zu] open %s  first key %s  median %s  worst %s  "
                        "processor in the next 10 s %s s  peak %s MB\n",
                        quick ? 50 : 200, b, qPrintable(figure(got[b], 0, "%.0f")), qPrintable(figure(got[b], 1)),
                        qPrintable(figure(got[b], 2)), qPrintable(figure(got[b], 3)),
                        qPrintable(figure(got[b], 4, "%.2f")), qPrintable(figure(got[b], 5, "%.0f")));
    }
    return 0;
}
