// What a run with --backtrace prints, as the output pane shows it: the
// program's output and a68g's report of the runtime error it stopped on,
// as a plain run prints them, without the frame dump that --backtrace puts
// before that report (the list shows the frames as rows). One stream's
// bytes go through as they come; from a line "Stack backtrace" on they are
// held until a68g's dump can be told from the program's own output.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

class BacktraceFilter {
public:
    // `programName`: the name before a68g's messages; empty: "a68g".
    explicit BacktraceFilter(const QByteArray& programName = QByteArray());

    // The next bytes of the stream; gives what can be shown now.
    QByteArray feed(QByteArrayView bytes);
    // Whether bytes are held back, and whether they are a68g's dump for
    // certain (rather than what may begin one).
    bool holds() const { return !m_held.isEmpty(); }
    bool holdsDump() const { return m_confirmed; }
    // Everything held back, as it came: the program waits for its input,
    // or nothing more came for a while, so it is not a68g's dump at the end.
    QByteArray release();
    // The stream has ended: what is held, less the dump.
    QByteArray finish();

private:
    enum class Dump { Unknown, Yes, No };
    Dump lookAtDump() const;
    QByteArray shown(QByteArray bytes);

    QByteArray m_prefix;
    QByteArray m_held;
    bool m_inDump = false;     // m_held starts with the dump's header
    bool m_confirmed = false;  // and its first frame follows
    char m_last = '\n';        // the last byte shown
};
