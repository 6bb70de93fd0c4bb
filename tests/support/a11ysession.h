// A desktop session of its own for accessibility: an X server (Xvfb, on a
// display it picks itself) and a D-Bus session bus, on which the AT-SPI bus
// starts on demand, as on a desktop: the first program that asks for it
// (an assistive tool, or Qt's bridge) starts at-spi-bus-launcher through
// D-Bus activation. Programs started with environment() talk to that bus,
// on that display, with Qt's bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON,
// as for a screen reader that does not announce itself).
//
// Everything it started ends with it: the bus and what it activated are one
// process group, and both servers die with this process.
#pragma once

#include "xvfb.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

class AccessibilitySession {
public:
    AccessibilitySession() = default;
    AccessibilitySession(const AccessibilitySession&) = delete;
    AccessibilitySession& operator=(const AccessibilitySession&) = delete;
    ~AccessibilitySession()
    {
        if (m_bus.processId() > 0)
            ::kill(-pid_t(m_bus.processId()), SIGTERM);
        for (QProcess* p : {&m_bus, &m_xvfb}) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(2000);
        }
    }

    // False, with why(), when a server could not be started.
    bool start()
    {
        m_xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_xvfb.setStandardErrorFile(QProcess::nullDevice());
        m_xvfb.start(QStringLiteral("Xvfb"), xvfbArguments());
        const QByteArray display = firstLine(m_xvfb);
        if (display.isEmpty())
            return fail(QStringLiteral("Xvfb did not start"));
        m_display = QLatin1Char(':') + QString::fromLatin1(display);

        m_bus.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        });
        m_bus.setStandardErrorFile(QProcess::nullDevice());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        m_bus.setProcessEnvironment(env);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_address = QString::fromLatin1(firstLine(m_bus));
        if (m_address.isEmpty())
            return fail(QStringLiteral("dbus-daemon did not start"));
        return true;
    }

    QString why() const { return m_why; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        // No settings daemon here: GLib's in-memory settings, without a word about it.
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        return env;
    }

private:
    static QByteArray firstLine(QProcess& process)
    {
        QByteArray line;
        if (process.waitForStarted(10000)) {
            while (!line.endsWith('\n') && process.waitForReadyRead(20000))
                line += process.readAllStandardOutput();
        }
        return line.trimmed();
    }
    bool fail(const QString& why)
    {
        m_why = why;
        return false;
    }

    QProcess m_xvfb;
    QProcess m_bus;
    QString m_display;
    QString m_address;
    QString m_why;
};
#endif
