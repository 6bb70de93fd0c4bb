/*
 * Works out from remembered times when a copy should come: changed(), taken() and clear() update
 * them, due() and deadline() only read them.
 */
#include "document/recoverytiming.h"

#include <algorithm>

void RecoveryTiming::changed(qint64 now)
{
    if (!m_firstChange)
        m_firstChange = now;
    m_lastChange = now;
}

void RecoveryTiming::taken(qint64 now)
{
    m_firstChange.reset();
    m_lastTaken = now;
}

void RecoveryTiming::clear()
{
    m_firstChange.reset();
}

std::optional<qint64> RecoveryTiming::due() const
{
    if (!m_firstChange)
        return std::nullopt;
    qint64 at = m_lastChange + m_delays.pause;
    // With the default delays, a copy at 0 and one change at 1000 give max(2000, 5000) = 5000,
    // below the cap of 6000.
    if (m_lastTaken)
        at = std::max(at, *m_lastTaken + m_delays.longest);
    return std::min(at, *m_firstChange + m_delays.longest);
}

std::optional<qint64> RecoveryTiming::deadline() const
{
    if (!m_firstChange)
        return std::nullopt;
    return *m_firstChange + m_delays.longest;
}
