// Acting while the IDE waits for a stand-in for a68g.
//
// WhenReady acts once what it waits for is there (a stand-in has started,
// the wait dialog shows): not after some turns of the event loop, which a
// save running its own loop to show its progress takes as well, so that the
// action would run too early, inside the save, and block it. Whatever
// holds a stand-in (a gate, a sleep) is let go on every way out, a failing
// check and a missed bound included, so that a failing test fails at once
// and leaves nothing running for good.
#pragma once

#include "testutil.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// From the event loop, whichever loop runs it: `action` once `ready()`
// holds. When it has not held within `boundMs`, the test fails and
// `giveUp` runs instead; `letGo` runs after either, however the action
// ended (a failing QVERIFY returns from it). An action that should have
// ended the wait but did not (a key that went elsewhere) is met by
// `giveUp` too, `boundMs` later, unless the object has gone by then.
class WhenReady {
public:
    WhenReady(std::function<bool()> ready, std::function<void()> action, std::function<void()> letGo = {},
              std::function<void()> giveUp = {}, int boundMs = 20000)
    {
        m_poll.setInterval(10);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this, ready, action, letGo, giveUp, boundMs, clock] {
            const bool isReady = ready();
            if (!isReady && clock.elapsed() < boundMs)
                return;
            m_poll.stop();
            struct LetGoOnExit {
                const std::function<void()>& letGo;
                ~LetGoOnExit()
                {
                    if (letGo)
                        letGo();
                }
            } letGoOnExit{letGo};
            if (isReady) {
                if (giveUp) {
                    m_safety.setSingleShot(true);
                    QObject::connect(&m_safety, &QTimer::timeout, &m_safety, giveUp);
                    m_safety.start(boundMs);
                }
                action();
                return;
            }
            if (giveUp)
                giveUp();
            QTest::qFail(qPrintable(QStringLiteral("what the test waits for did not come within %1 ms").arg(boundMs)),
                         __FILE__, __LINE__);
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
    QTimer m_safety;
};

// A gate a stand-in waits at: it leaves a mark when it gets there, and
// waits until the gate opens.
class Gate {
public:
    // The gate and the mark are files in `folder`.
    explicit Gate(const QString& folder) : m_gate(folder + "/gate"), m_arrived(folder + "/arrived") {}
    ~Gate() { open(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // The lines a stand-in runs before it goes on (the folder needs no
    // quoting). It goes on too once the folder has gone: a test's folder
    // may go before an orphaned stand-in sees the gate open.
    QByteArray waitLines() const
    {
        const QByteArray folder = QFileInfo(m_gate).path().toUtf8();
        return ": > '" + m_arrived.toUtf8() + "'\nwhile [ ! -e '" + m_gate.toUtf8() + "' ] && [ -d '" + folder +
               "' ]; do sleep 0.01; done\n";
    }
    bool arrived() const { return QFileInfo::exists(m_arrived); }
    void open() { writeFile(m_gate, ""); }

    // `action` once a stand-in has arrived; then the gate opens, whether
    // the action's checks passed or not.
    void whenArrived(std::function<void()> action)
    {
        m_when = std::make_unique<WhenReady>([this] { return arrived(); }, std::move(action), [this] { open(); });
    }

private:
    QString m_gate;
    QString m_arrived;
    std::unique_ptr<WhenReady> m_when;
};
