// A real X server for end-to-end tests: Xvfb on a display it picks itself,
// ended with the test program.
#pragma once

#include <QProcess>
#include <QString>

#ifdef Q_OS_LINUX
#include <signal.h>
#include <sys/prctl.h>
#endif

// Starts Xvfb and returns its display (":N"), or an empty text when it
// could not be started.
inline QString startXvfb(QProcess& xvfb)
{
#ifdef Q_OS_LINUX
    // -displayfd makes Xvfb pick a free display number and tell it.
    xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    xvfb.setStandardErrorFile(QProcess::nullDevice());
    xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    QByteArray number;
    if (xvfb.waitForStarted(10000)) {
        while (!number.endsWith('\n') && xvfb.waitForReadyRead(20000))
            number += xvfb.readAllStandardOutput();
    }
    number = number.trimmed();
    return number.isEmpty() ? QString() : ":" + QString::fromLatin1(number);
#else
    Q_UNUSED(xvfb);
    return QString();
#endif
}

inline void stopXvfb(QProcess& xvfb)
{
    xvfb.terminate();
    if (!xvfb.waitForFinished(10000))
        xvfb.kill();
    xvfb.waitForFinished(5000);
}
