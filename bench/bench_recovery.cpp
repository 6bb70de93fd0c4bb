// Recovery copies and the window: the IDE's window with recovery on next to
// the same window with it off (the reference), each in a child process of
// its own (see benchutil.h).
//   - the longest stall of the window from a typed character at the end of
//     a 50 MB document until its copy is on disk (a 1 ms timer notes the
//     largest gap between its ticks), and what the snapshot of the text on
//     the window's thread costs, with the gap at the end and in the middle;
//   - one typed character at the end of a 10 MB text, typed back to back
//     right after the first change and once the first copy is written,
//     and what recovery itself does for one edit;
//   - a typing session at 20 characters a second at the end of 10 MB,
//     long enough for copies to be taken while it goes on: the mean and the
//     longest keystroke, and the longest stall.
//   bench_recovery [MB for the stall, default 50] [MB for typing, default 10]
#include "benchutil.h"

#include "app/tt_mainform.h"
#include "document/document.h"
#include "document/recovery.h"
#include "document/recoverysnapshot.h"
#include "editor/sourceeditor.h"
#include "toolchain/platformshell.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

double ms(qint64 nsecs)
{
    return nsecs / 1e6;
}

// The IDE's window with a document opened from `path`, highlighted whole,
// the caret at its end; recovery on or off.
struct Window {
    FakeDialogs dialogs;
    std::unique_ptr<Shell> shell = makePlatformShell();
    TTMainForm form{(bench::answerAtOnce(dialogs), dialogs), *shell};

    Window(const QString& path, bool recovery)
    {
        if (!recovery)
            form.document().setRecovery(nullptr);
        form.show();
        dialogs.defaultFile = path;
        form.document().Open();
        editor().SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        editor().setFocus();
        editor().SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        editor().viewport()->repaint();
        QCoreApplication::processEvents();
    }
    SourceEditor& editor() { return *form.editWin(); }
    Recovery* recovery() { return form.document().recovery(); }

    // One character as the user types it, painted.
    void typeChar()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&editor(), &press);
        QApplication::sendEvent(&editor(), &release);
        QCoreApplication::processEvents();
        editor().viewport()->repaint();
    }
};

// The longest gap between two ticks of a 1 ms timer while it runs.
struct StallMeter {
    QTimer timer;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    StallMeter()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { longest = qMax(longest, sinceTick.nsecsElapsed()); sinceTick.start(); });
        sinceTick.start();
        timer.start();
    }
};

// Runs the event loop until `done` or `limitMs` has passed.
template <class F>
void runUntil(F done, qint64 limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && !t.hasExpired(limitMs))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// A character typed at the end, and the window watched until the copy is
// on disk (or, without recovery, as long as that took with it).
int stall(const QString& path, bool recovery, qint64 watchMs)
{
    Window w(path, recovery);
    w.typeChar();
    if (recovery) {
        // The first copy of the opened text, out of the way.
        runUntil([&] { return w.recovery()->copiesWritten() > 0; }, 60000);
    }
    StallMeter meter;
    QElapsedTimer t;
    t.start();
    w.typeChar();
    if (recovery)
        runUntil([&] { return w.recovery()->copiesWritten() > 1; }, 60000);
    else
        runUntil([] { return false; }, watchMs);
    const qint64 elapsed = t.elapsed();
    QCoreApplication::processEvents();
    std::printf("%.1f %lld\n", ms(meter.longest), elapsed);
    return 0;
}

// The snapshot alone, with the gap at the end and in the middle (after
// typing there): into a buffer made ready beforehand, as the writer
// prepares one, and into fresh memory; next to the editor's bytes() copied,
// which first moves the gap to the end.
int snapshot(const QString& path)
{
    Window w(path, false);
    double cost[5];
    for (int k = 0; k < 5; ++k) {
        const long middle = w.editor().SendScintilla(QsciScintillaBase::SCI_GETLENGTH) / 2;
        const bool atEnd = k == 0 || k == 2;
        w.editor().SendScintilla(QsciScintillaBase::SCI_GOTOPOS, atEnd ? long(w.editor().byteLength()) : middle);
        w.typeChar();
        QByteArray ready;
        if (k < 2) {
            ready = QByteArray(w.editor().byteLength() + 4096, Qt::Uninitialized);
            for (qsizetype at = 0; at < ready.size(); at += 4096)
                ready.data()[at] = 0;
        }
        QElapsedTimer t;
        t.start();
        const QByteArray copy = k < 4 ? copyEditorText(w.editor(), std::move(ready)) : w.editor().bytes().toByteArray();
        cost[k] = ms(t.nsecsElapsed());
        if (copy.size() != w.editor().byteLength())
            return 1;
    }
    std::printf("%.1f %.1f %.1f %.1f %.1f\n", cost[0], cost[1], cost[2], cost[3], cost[4]);
    return 0;
}

// Recovery's own work for one edit, without the editor's: what the edited
// signal costs it.
int perEdit(const QString& path)
{
    Window w(path, true);
    const int n = 100000;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        w.recovery()->noteChange();
    std::printf("%.3f\n", t.nsecsElapsed() / 1e3 / n);
    return 0;
}

// Forty characters typed back to back. "first": right after the first
// change, while the writer makes the snapshot buffer; "later": once the
// first copy is written (without recovery, after as long a pause).
int typeBackToBack(const QString& path, bool recovery, bool later)
{
    Window w(path, recovery);
    w.typeChar();  // warm up the view at that place
    if (later) {
        QElapsedTimer t;
        t.start();
        if (recovery)
            runUntil([&] { return w.recovery()->copiesWritten() > 0; }, 60000);
        else
            runUntil([] { return false; }, 1500);
    }
    const int n = 40;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        w.typeChar();
    std::printf("%.3f\n", ms(t.nsecsElapsed()) / n);
    return 0;
}

// Typing at a steady pace for `seconds`, the copies taken meanwhile.
int session(const QString& path, bool recovery, int seconds)
{
    Window w(path, recovery);
    w.typeChar();
    StallMeter meter;
    std::vector<qint64> keys;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(50);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        QElapsedTimer t;
        t.start();
        w.typeChar();
        keys.push_back(t.nsecsElapsed());
    });
    pace.start();
    runUntil([&] { return keys.size() >= size_t(seconds * 20); }, seconds * 2000);
    pace.stop();
    double sum = 0;
    for (qint64 k : keys)
        sum += k;
    std::printf("%.3f %.2f %.1f %d\n", ms(qint64(sum / std::max<size_t>(1, keys.size()))),
                ms(*std::max_element(keys.begin(), keys.end())), ms(meter.longest),
                recovery ? w.recovery()->copiesWritten() : 0);
    return 0;
}

int child(const QStringList& args)
{
    const QString scenario = args.value(0), path = args.value(2);
    const bool recovery = args.value(1) == "on";
    if (scenario == "stall")
        return stall(path, recovery, args.value(3).toLongLong());
    if (scenario == "snapshot")
        return snapshot(path);
    if (scenario == "edit")
        return perEdit(path);
    if (scenario == "type")
        return typeBackToBack(path, recovery, args.value(3) == "later");
    if (scenario == "session")
        return session(path, recovery, args.value(3).toInt());
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && !args[0].front().isDigit())
        return child(args);

    // Copies go to a state folder of the benchmark's own, not the user's.
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    const qint64 stallMb = args.value(0, "50").toLongLong();
    const qint64 typeMb = args.value(1, "10").toLongLong();
    std::printf("# recovery copies: the IDE's window with recovery on, and off as the reference (ms)\n");

    const QString large = dir.filePath(QStringLiteral("gen%1.a68").arg(stallMb));
    bench::writeFile(large, bench::algolText(stallMb << 20));
    const QStringList cost = bench::runChild({"snapshot", "off", large}).split(' ');
    std::printf("snapshot of %lld MB on the window's thread, into a ready buffer  gap at the end %6.1f  in the middle %6.1f\n",
                stallMb, cost.value(0).toDouble(), cost.value(1).toDouble());
    std::printf("snapshot of %lld MB on the window's thread, into fresh memory   gap at the end %6.1f  in the middle %6.1f"
                "  (bytes() copied, gap moved: %6.1f)\n",
                stallMb, cost.value(2).toDouble(), cost.value(3).toDouble(), cost.value(4).toDouble());
    std::vector<double> stalls[2];
    std::vector<double> took;
    for (int round = 0; round < 3; ++round) {
        const QStringList on = bench::runChild({"stall", "on", large}).split(' ');
        stalls[1].push_back(on.value(0).toDouble());
        took.push_back(on.value(1).toDouble());
        const QStringList off = bench::runChild({"stall", "off", large, on.value(1)}).split(' ');
        stalls[0].push_back(off.value(0).toDouble());
    }
    std::printf("typed char at the end of %lld MB until its copy is on disk (%.0f ms)  longest stall  on %6.1f  off %6.1f"
                "  (median of 3)\n",
                stallMb, bench::median(took), bench::median(stalls[1]), bench::median(stalls[0]));

    const QString text = dir.filePath(QStringLiteral("gen%1.a68").arg(typeMb));
    bench::writeFile(text, bench::algolText(typeMb << 20));
    for (const char* when : {"first", "later"}) {
        std::vector<double> type[2];
        for (int round = 0; round < 7; ++round)
            for (int k = 0; k < 2; ++k)
                type[k].push_back(bench::runChild({"type", k ? "on" : "off", text, when}).toDouble());
        for (int k : {1, 0})
            std::printf("typed char at the end of %lld MB, back to back, %-5s %-3s %8.3f  (median of 7, %.3f to %.3f)\n",
                        typeMb, when, k ? "on" : "off", bench::median(type[k]), *std::min_element(type[k].begin(), type[k].end()),
                        *std::max_element(type[k].begin(), type[k].end()));
    }
    std::printf("recovery's own work for one edit  %.3f us\n", bench::runChild({"edit", "on", text}).toDouble());

    const int seconds = 12;
    std::vector<QStringList> sessions[2];
    for (int round = 0; round < 3; ++round)
        for (int k = 0; k < 2; ++k)
            sessions[k].push_back(bench::runChild({"session", k ? "on" : "off", text, QString::number(seconds)}).split(' '));
    for (int k : {1, 0}) {
        std::vector<double> mean, longest, stall;
        for (const QStringList& s : sessions[k]) {
            mean.push_back(s.value(0).toDouble());
            longest.push_back(s.value(1).toDouble());
            stall.push_back(s.value(2).toDouble());
        }
        std::printf("typing %d s at 20 chars/s at the end of %lld MB  %-3s  keystroke mean %7.3f  longest %6.2f"
                    "  longest stall %6.1f  copies %s  (median of 3)\n",
                    seconds, typeMb, k ? "on" : "off", bench::median(mean), bench::median(longest), bench::median(stall),
                    qPrintable(sessions[k].front().value(3)));
    }
    return 0;
}
