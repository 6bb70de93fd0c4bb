// Editor benchmarks, the IDE's window next to a bare reference window (a
// QMainWindow holding a plain QsciScintilla with the Java lexer and line
// numbers, loading with SCI_APPENDTEXT): start to first paint; open of 1, 10
// and 50 MB to first paint with peak memory; save of 50 MB; one typed
// character at the end and at the start of a 10 MB text, without and with
// an assistive tool active (a session of its own with the AT-SPI bus, and a
// screen reader's stand-in listening for text and caret events; on Linux).
//
// Every figure comes from a child process of its own (see benchutil.h).
#include "benchutil.h"

#include "a11ysession.h"

#include "core/dialogs.h"
#include "editor/sourceeditor.h"
#include "app/tt_mainform.h"
#include "document/document.h"
#include "toolchain/platformshell.h"

#include <QAccessible>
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
    if (scenario == "start") {
        auto s = makeSubject(which);
        showAndPaint(*s);
        std::printf("%.1f\n", ms(sinceStart));
        return 0;
    }
    auto s = makeSubject(which);
    showAndPaint(*s);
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

}  // namespace

int main(int argc, char* argv[])
{
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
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
    return 0;
}
