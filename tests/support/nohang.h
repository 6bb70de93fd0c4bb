// Tests of what might block for good (opening a named pipe, reading a
// device) fail rather than hang the test run.
//
// inChildProcess(): the row runs in a child process (this same test program,
// started for just this function and row), which is killed when it has not
// ended in time; its failure, or its hanging, is the row's failure.
//
//   void openSpecialFile()
//   {
//       if (!inChildProcess())
//           return;  // the row ran in the child, and its result is this one's
//       ... the row's work ...
//   }
//
// Watchdog: within the child, bounds one call. When the call has not
// returned in time, the child ends at once with a failure that says so.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

inline constexpr char InChildVariable[] = "ZORVIK_TEST_IN_CHILD";

inline bool inChildProcess(int deadlineMs = 60000)
{
    if (qEnvironmentVariableIsSet(InChildVariable))
        return true;
    QString row = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        row += QLatin1Char(':') + QString::fromLocal8Bit(QTest::currentDataTag());
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(InChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {row});
    if (!child.waitForFinished(deadlineMs)) {
        child.kill();
        child.waitForFinished(10000);
        QTest::qFail(qPrintable(QStringLiteral("%1 did not end within %2 s: it blocks\n%3")
                                    .arg(row)
                                    .arg(deadlineMs / 1000)
                                    .arg(QString::fromLocal8Bit(child.readAll()))),
                     __FILE__, __LINE__);
        return false;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        QTest::qFail(qPrintable(QStringLiteral("%1 failed in its child process:\n%2")
                                    .arg(row, QString::fromLocal8Bit(child.readAll()))),
                     __FILE__, __LINE__);
    return false;
}

class Watchdog {
public:
    Watchdog(std::chrono::milliseconds bound, const char* what)
        : m_thread([this, bound, what] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (m_done.wait_for(lock, bound, [this] { return m_disarmed; }))
                  return;
              std::fprintf(stderr, "FAIL!  : %s did not return within %lld ms\n", what,
                           static_cast<long long>(bound.count()));
              std::fflush(stderr);
              std::_Exit(3);
          })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_disarmed = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_disarmed = false;
    std::thread m_thread;  // last: it starts once the rest is made
};
