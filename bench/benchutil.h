// Shared pieces of the benchmarks: timing, peak memory, generated Algol 68
// text, and running a scenario in a child process of its own so that each
// peak-memory figure stands alone.
#pragma once

#include <algorithm>

#include "fakedialogs.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <functional>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

namespace bench {

// The median of some figures, the mean of the middle two for an even
// count; 0 for none.
template <class Figures>
double median(Figures v)
{
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Peak resident memory of this process, in MB.
inline double peakMB()
{
#ifndef Q_OS_WIN
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
#else
    return 0;
#endif
}

// A valid-looking Algol 68 program of about `bytes` bytes, LF line ends.
inline QByteArray algolText(qint64 bytes, const QByteArray& lastWord = QByteArray())
{
    static const char* const lines[] = {
        "PROC fib = (INT n) INT: IF n < 2 THEN n ELSE fib (n - 1) + fib (n - 2) FI;\n",
        "# compute the sums of the first squares and print them #\n",
        "FOR i FROM 1 TO 10 DO print ((whole (i * i, 0), new line)) OD;\n",
        "REAL x := 3.14159, y := 2.71828; print ((fixed (x * y, 10, 4), new line));\n",
        "STRING s := \"hello world\"; INT count := UPB s;\n",
        "[1:10] INT a; FOR k TO UPB a DO a[k] := k * k OD;\n",
    };
    QByteArray text;
    text.reserve(bytes + 128);
    text += "BEGIN\n";
    for (int i = 0; text.size() < bytes - 64; ++i)
        text += lines[i % 6];
    text += lastWord;
    text += "\nSKIP\nEND\n";
    return text;
}

// A program of `lines` lines of light statements (a68g's default heap
// refuses about 3500 lines of loops and procedures), each line ended by
// `eol`, its last statement `last`.
inline QByteArray statementsProgram(int lines, const QByteArray& last, const QByteArray& eol = "\n")
{
    QByteArray text = "BEGIN" + eol + "  INT x := 0;" + eol;
    for (int i = 0; i < lines - 4; ++i) {
        const QByteArray n = QByteArray::number(i);
        switch (i % 8) {
        case 5: text += "  IF x > " + n + " THEN x -:= 1 FI;" + eol; break;
        case 7: text += "  print ((x, newline));" + eol; break;
        default: text += "  x +:= " + n + ";" + eol; break;
        }
    }
    return text + "  " + last + eol + "END" + eol;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// The shared fake dialogs set to answer at once: a file dialog gives
// `dialogs.defaultFile`, a question No, and a failed command ends the
// benchmark. `onMessage` hears every ShowMessage text.
inline void answerAtOnce(FakeDialogs& dialogs, std::function<void(const QString&)> onMessage = {})
{
    dialogs.unscripted = FakeDialogs::Unscripted::Default;
    dialogs.defaultAnswer = ModalResult::No;
    dialogs.onShown = [&dialogs, onMessage](const FakeDialogs::Shown& shown) {
        if (shown.kind == QLatin1String("ErrorBox")) {
            std::fprintf(stderr, "%s\n", qPrintable(shown.text));
            std::exit(1);
        }
        if (shown.kind == QLatin1String("ShowMessage") && onMessage)
            onMessage(shown.text);
        // Nothing needs the record, and a long benchmark would grow it.
        dialogs.shown.clear();
    };
}

// The longest gap between two ticks of a fast timer while `work` runs.
struct StallMeter {
    QTimer timer;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    StallMeter()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = qMax(longest, sinceTick.restart());
        });
    }
    template <class F>
    void measure(const char* what, qint64 mb, F work)
    {
        longest = 0;
        QElapsedTimer t;
        t.start();
        sinceTick.start();
        timer.start();
        work();
        QCoreApplication::processEvents();  // the tick after the work
        longest = qMax(longest, sinceTick.elapsed());
        timer.stop();
        std::printf("%-28s %4lld MB  %8.1f ms  longest stall %6lld ms\n", what, mb, t.nsecsElapsed() / 1e6, longest);
        std::fflush(stdout);
    }
};

// Waits, with the window's events, until `done`.
template <class F>
void waitFor(F done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Runs this program again with `args` (in `env`); returns what the child printed.
inline QString runChild(const QStringList& args,
                        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed\n", qPrintable(args.join(' ')));
        return QString();
    }
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

}  // namespace bench
