// Which a68g a path holds, from what `a68g --version` prints: read once for
// each path, and again once the file there has changed (a newer a68g put in
// its place). For the note of the a68g in use, and for the prelude that
// version has.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct A68gVersion {
    QString number;     // "3.1.2"; empty when a68g named none
    QString banner;     // its first line: "Algol 68 Genie 3.1.2"
    // All it printed: also what the build had (curses, PostgreSQL ...),
    // which decides part of its prelude.
    QByteArray output;

    bool isKnown() const { return !number.isEmpty(); }
};

// `a68g` is a path, or a name looked up on PATH, as the commands take it.
// The first call for a path waits for a68g (a few milliseconds; at most
// VersionWaitMs, then it and all it started are ended). One that cannot be
// run, fails, or names no version has an unknown version, and is asked
// again at the next call.
inline constexpr int VersionWaitMs = 3000;
A68gVersion a68gVersion(const QString& a68g);

// For a caller that runs `a68g --version` itself, without waiting for it:
// what it printed, read; what is kept for the file now at `a68g`'s path,
// if anything; and keeping what was read, for the next call of either.
A68gVersion parseA68gVersion(const QByteArray& output);
std::optional<A68gVersion> knownA68gVersion(const QString& a68g);
void keepA68gVersion(const QString& a68g, const A68gVersion& version);
