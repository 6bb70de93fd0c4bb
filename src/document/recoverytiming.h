// When the next recovery copy is due. A copy follows a short pause in the
// typing; while typing goes on without one, a copy is still taken once
// `longest` has passed since the first change it would hold. Copies are
// never taken closer together than `longest` either, so a long text is
// not copied again and again. Together: every change is in a copy at most
// `longest` after it was made.
//
// Times are milliseconds on any steady clock; the class keeps no timer.
#pragma once

#include <QtGlobal>
#include <optional>

class RecoveryTiming {
public:
    struct Delays {
        qint64 pause = 1000;    // the pause in typing that makes a copy due
        qint64 longest = 5000;  // the longest a change waits, and the least time between two copies
    };

    RecoveryTiming() = default;
    explicit RecoveryTiming(Delays delays) : m_delays(delays) {}

    const Delays& delays() const { return m_delays; }

    // The text changed.
    void changed(qint64 now);
    // A copy of the text was taken.
    void taken(qint64 now);
    // Nothing waits to be copied any more (saved, given up).
    void clear();

    // When the next copy is due; nothing while no change waits.
    std::optional<qint64> due() const;
    // The latest a copy may come: `longest` after the oldest change it holds.
    std::optional<qint64> deadline() const;

private:
    Delays m_delays;
    std::optional<qint64> m_firstChange;  // the oldest change not yet in a copy
    qint64 m_lastChange = 0;
    std::optional<qint64> m_lastTaken;
};
