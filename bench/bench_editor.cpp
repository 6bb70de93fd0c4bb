// Editor benchmarks, the IDE's window next to a bare reference window (a
// QMainWindow holding a plain QsciScintilla with the Java lexer and line
// numbers, loading with SCI_APPENDTEXT): start to first paint; open of 1, 10
// and 50 MB to first paint with peak memory; save of 50 MB; one typed
// character at the end and at the start of a 10 MB text, without and with
// an assistive tool active (a session of its own with the AT-SPI bus, and a
// screen reader's stand-in listening for text and caret events; on Linux).
// Last, where libxcb is at hand: the whole process, from its launch to its
// window mapped on an X server (Xvfb) of its own, for the IDE's executable
// and the bare window in turns, with the median of 12 runs each.
//   bench_editor                 every figure
//   bench_editor --sizes MB      the open, save and typing figures for MB only
//   bench_editor --start-x [IDE ...]  only the whole-process start; each
//                                IDE named (another build's executable) runs
//                                in the same turns
//
// Every figure comes from a child process of its own (see benchutil.h).
#include "benchutil.h"

#include "a11ysession.h"

#include "core/dialogs.h"
#include "editor/sourceeditor.h"
#include "app/tt_mainform.h"
#include "document/document.h"
#include "toolchain/platformshell.h"

#ifdef BENCH_XCB
#include "xvfb.h"

#include <poll.h>
#include <xcb/xcb.h>
#endif

#include <QAccessible>
#include <QDir>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTemporaryDir>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

QElapsedTimer sinceStart;

// One window under test: the IDE's or the bare one.
struct Subject {
    virtual ~Subject() = default;
    virtual QWidget* window() = 0;
    virtual QsciScintilla* editor() = 0;
    virtual void open(const QString& path) = 0;
    virtual void save(const QString& path) = 0;
};

struct IdeSubject : Subject {
    FakeDialogs dialogs;
    std::unique_ptr<Shell> shell = makePlatformShell();
    TTMainForm form{(bench::answerAtOnce(dialogs), dialogs), *shell};
    QWidget* window() override { return &form; }
    QsciScintilla* editor() override { return form.editWin(); }
    void open(const QString& path) override
    {
        dialogs.defaultFile = path;
        form.document().Open();
    }
    void save(const QString& path) override
    {
        form.document().SetFileName(path);
        form.document().DoSaveFile();
    }
};

struct BareSubject : Subject {
    QMainWindow main;
    QsciScintilla* sci = new QsciScintilla;
    QsciLexerJava lexer;
    BareSubject()
    {
        sci->setUtf8(true);
        sci->setLexer(&lexer);
        sci->setMarginType(0, QsciScintilla::NumberMargin);
        sci->setMarginWidth(0, 40);
        main.setCentralWidget(sci);
        main.resize(745, 727);
    }
    QWidget* window() override { return &main; }
    QsciScintilla* editor() override { return sci; }
    void open(const QString& path) override
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            std::exit(1);
        const QByteArray bytes = f.readAll();
        sci->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
        sci->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, bytes.size(), bytes.constData());
    }
    void save(const QString& path) override
    {
        const long length = sci->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        QByteArray bytes(length + 1, Qt::Uninitialized);
        sci->SendScintilla(QsciScintillaBase::SCI_GETTEXT, length + 1, bytes.data());
        bytes.chop(1);
        bench::writeFile(path, bytes);
    }
};

std::unique_ptr<Subject> makeSubject(const QString& which)
{
    if (which == "ide")
        return std::make_unique<IdeSubject>();
    return std::make_unique<BareSubject>();
}

void showAndPaint(Subject& s)
{
    s.window()->show();
    s.editor()->viewport()->repaint();
    QCoreApplication::processEvents();
}

double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

void typeChar(QsciScintilla* editor)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
    QCoreApplication::processEvents();
    editor->viewport()->repaint();
}

// Child scenarios; each prints its figures on one line.
int child(const QStringList& args)
{
    const QString scenario = args.value(0), which = args.value(1), path = args.value(2);
    if (scenario == "window") {
        auto s = makeSubject(which);
        s->window()->show();
        return QApplication::exec();
    }
    if (scenario == "start") {
        auto s = makeSubject(which);
        showAndPaint(*s);
        std::printf("%.1f\n", ms(sinceStart));
        return 0;
    }
    auto s = makeSubject(which);
    showAndPaint(*s);
    // What a window does just after its first paint is done before anyone
    // can ask it for more.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    if (scenario == "open") {
        QElapsedTimer t;
        t.start();
        s->open(path);
        s->editor()->viewport()->repaint();
        std::printf("%.1f %.1f\n", ms(t), bench::peakMB());
    } else if (scenario == "save") {
        s->open(path);
        QElapsedTimer t;
        t.start();
        s->save(path + ".out");
        std::printf("%.1f\n", ms(t));
    } else if (scenario == "type") {
        // Under an assistive tool, Qt's bridge comes up a turn or two after start.
        QElapsedTimer wait;
        wait.start();
        while (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") && !QAccessible::isActive()
               && wait.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        s->open(path);
        // Highlight the whole text first, so that neither window counts the
        // styling it would do anyway when the view first reaches the end.
        s->editor()->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        s->editor()->setFocus();
        const int n = 40;
        double cost[2];
        for (int where = 0; where < 2; ++where) {
            const long pos = where == 0 ? s->editor()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) : 0;
            s->editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, pos);
            typeChar(s->editor());  // warm up the view at that place
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < n; ++i)
                typeChar(s->editor());
            cost[where] = ms(t) / n;
        }
        std::printf("%.3f %.3f %s\n", cost[0], cost[1], QAccessible::isActive() ? "active" : "inactive");
    }
    return 0;
}

// The typing figures again, with a screen reader's stand-in listening on
// the AT-SPI bus of a session of its own.
void typeWithAnAssistiveTool(int mb, const QString& path)
{
#ifdef Q_OS_LINUX
    AccessibilitySession session;
    if (!session.start()) {
        std::printf("typed char in %d MB with an assistive tool: %s\n", mb, qPrintable(session.why()));
        return;
    }
    QProcess reader;
    reader.setProcessEnvironment(session.environment());
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ATSPI_PROBE), QStringLiteral("bench_editor")});
    if (!reader.waitForReadyRead(30000)) {
        std::printf("typed char in %d MB with an assistive tool: the reader did not start\n", mb);
        return;
    }
    for (const char* which : {"bare", "ide"}) {
        const QStringList out = bench::runChild({"type", which, path}, session.environment()).split(' ');
        std::printf("typed char in %d MB  %-4s  with an assistive tool  at end %8.3f ms  at start %8.3f ms  (%s)\n",
                    mb, which, out.value(0).toDouble(), out.value(1).toDouble(), qPrintable(out.value(2)));
    }
    reader.closeWriteChannel();
    if (!reader.waitForFinished(5000))
        reader.kill();
#else
    Q_UNUSED(mb);
    Q_UNUSED(path);
#endif
}

#ifdef BENCH_XCB
// Milliseconds from the launch of `program` to the first window mapped on
// the server of `x`, or -1.
double msToMapped(xcb_connection_t* x, const QString& program, const QStringList& args,
                  const QProcessEnvironment& env, const QString& folder)
{
    while (xcb_generic_event_t* e = xcb_poll_for_event(x))
        std::free(e);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    child.start(program, args);
    double mapped = -1;
    pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
    while (mapped < 0 && t.elapsed() < 30000 && !xcb_connection_has_error(x)) {
        xcb_generic_event_t* e = xcb_poll_for_event(x);
        if (!e) {
            ::poll(&fd, 1, 100);
            continue;
        }
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY)
            mapped = ms(t);
        std::free(e);
    }
    child.kill();
    child.waitForFinished(10000);
    return mapped;
}

// The bare window and each IDE in turns, so that a change in the machine's
// load falls on all of them alike. Each starts in an empty folder with a
// home of its own: no a68.ini, no preferences, no recovery copies.
void startOnX(const QStringList& ides)
{
    const QByteArray oldDisplay = qgetenv("DISPLAY"), oldPlatform = qgetenv("QT_QPA_PLATFORM");
    {
        Xvfb xvfb;
        QTemporaryDir home;
        xcb_connection_t* x = xvfb.display().isEmpty() ? nullptr : xcb_connect(nullptr, nullptr);
        if (!x || xcb_connection_has_error(x)) {
            std::printf("start to window mapped: no X server\n");
        } else {
            xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
            const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(x);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", home.path());
            env.insert("XDG_CONFIG_HOME", home.filePath("config"));
            env.insert("XDG_STATE_HOME", home.filePath("state"));
            env.insert("XDG_CACHE_HOME", home.filePath("cache"));
            env.remove("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
            QDir(home.path()).mkpath("work");
            const QString folder = home.filePath("work");
            struct Runner {
                QString name, program;
                QStringList args;
                std::vector<double> ms;
            };
            std::vector<Runner> runners{{"bare", QCoreApplication::applicationFilePath(), {"window", "bare"}, {}}};
            for (const QString& ide : ides)
                runners.push_back({ide == ides.first() ? QStringLiteral("ide") : ide, ide, {}, {}});
            const int rounds = 12;
            for (Runner& r : runners)  // a first start of each fills the disk cache
                msToMapped(x, r.program, r.args, env, folder);
            for (int round = 0; round < rounds; ++round)
                for (Runner& r : runners)
                    r.ms.push_back(msToMapped(x, r.program, r.args, env, folder));
            const double bare = bench::median(runners[0].ms);
            for (const Runner& r : runners)
                std::printf("start to window mapped (Xvfb)  %-4s  whole process %7.1f ms  %.2fx bare  "
                            "(median of %d, in turns)\n",
                            qPrintable(r.name), bench::median(r.ms), bench::median(r.ms) / bare, rounds);
        }
        if (x)
            xcb_disconnect(x);
    }
    qputenv("DISPLAY", oldDisplay);
    qputenv("QT_QPA_PLATFORM", oldPlatform);
}
#endif

}  // namespace

int main(int argc, char* argv[])
{
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
#ifdef BENCH_XCB
    if (args.value(0) == "--start-x") {
        startOnX(QStringList{QStringLiteral(ZORVIK_EXECUTABLE)} + args.mid(1));
        return 0;
    }
#endif
    if (!args.isEmpty() && args[0] != "--sizes")
        return child(args);

    QTemporaryDir dir;
    std::printf("# editor benchmarks: IDE window vs bare QsciScintilla window (ms unless stated)\n");

    // Start-up is short and noisy: alternate the two windows and keep the
    // best of several runs of each.
    std::vector<double> inProcess[2], wall[2];
    const char* const subjects[2] = {"bare", "ide"};
    for (int round = 0; round < 9; ++round)
        for (int k = 0; k < 2; ++k) {
            QElapsedTimer t;
            t.start();
            inProcess[k].push_back(bench::runChild({"start", subjects[k]}).toDouble());
            wall[k].push_back(ms(t));
        }
    for (int k = 0; k < 2; ++k)
        std::printf("start to first paint  %-4s  in-process %7.1f ms  whole process %7.1f ms  (best of 9)\n",
                    subjects[k], *std::min_element(inProcess[k].begin(), inProcess[k].end()),
                    *std::min_element(wall[k].begin(), wall[k].end()));

    QList<int> sizes{1, 10, 50};
    if (args.size() > 1)
        sizes = {args[1].toInt()};
    for (int mb : sizes) {
        const QString path = dir.filePath(QStringLiteral("gen%1.a68").arg(mb));
        bench::writeFile(path, bench::algolText(qint64(mb) << 20));
        for (const char* which : {"bare", "ide"}) {
            const QStringList out = bench::runChild({"open", which, path}).split(' ');
            std::printf("open %3d MB to first paint  %-4s  %8.1f ms  peak %6.1f MB\n", mb, which,
                        out.value(0).toDouble(), out.value(1).toDouble());
        }
        if (mb == 50 || sizes.size() == 1)
            for (const char* which : {"bare", "ide"})
                std::printf("save %3d MB  %-4s  %8.1f ms\n", mb, which, bench::runChild({"save", which, path}).toDouble());
        if (mb == 10 || sizes.size() == 1)
            for (const char* which : {"bare", "ide"}) {
                const QStringList out = bench::runChild({"type", which, path}).split(' ');
                std::printf("typed char in %d MB  %-4s  at end %8.3f ms  at start %8.3f ms\n", mb, which,
                            out.value(0).toDouble(), out.value(1).toDouble());
            }
        if (mb == 10 || sizes.size() == 1)
            typeWithAnAssistiveTool(mb, path);
    }
#ifdef BENCH_XCB
    startOnX({QStringLiteral(ZORVIK_EXECUTABLE)});
#endif
    return 0;
}
