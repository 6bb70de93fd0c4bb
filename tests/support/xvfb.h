// A real X server for a test program: Xvfb on a free display, ended with
// the program (or when the test's parent dies).
//
//   int main(int argc, char** argv) {
//       Xvfb xvfb;                       // before the application
//       QApplication app(argc, argv);    // on Xvfb, or offscreen without it
//       ...
//   }
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <signal.h>
#include <sys/prctl.h>

// Xvfb's arguments: a free display number written to standard output, no
// TCP, one screen. -noreset: by default the server resets itself whenever
// its last client goes (between two xdotool calls, or between an IDE that
// ends and the next one), and a client that connects while it resets, which
// takes seconds on a busy machine, cannot connect at all.
inline QStringList xvfbArguments()
{
    return {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "1024x768x24"};
}

class Xvfb {
public:
    // Starts the server and points DISPLAY and QT_QPA_PLATFORM at it; when
    // it cannot start, the tests find display() empty and Qt offscreen.
    Xvfb()
    {
        // -displayfd makes Xvfb pick a free display number and tell it.
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start("Xvfb", xvfbArguments());
        QByteArray number;
        if (m_server.waitForStarted(10000)) {
            while (!number.endsWith('\n') && m_server.waitForReadyRead(20000))
                number += m_server.readAllStandardOutput();
        }
        number = number.trimmed();
        if (!number.isEmpty()) {
            m_display = ":" + QString::fromLatin1(number);
            qputenv("DISPLAY", m_display.toLatin1());
            qputenv("QT_QPA_PLATFORM", "xcb");
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    ~Xvfb()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", or empty when no server runs.
    const QString& display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};
