// `a68g --version`, run once per path and kept with what the file was.
#include "toolchain/a68gversion.h"

#include "toolchain/a68gprogram.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <mutex>

#ifndef Q_OS_WIN
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// What the path named when its version was read: a file replaced there
// (an upgrade) has another time or size.
struct Identity {
    QDateTime modified;
    qint64 size = -1;
    friend bool operator==(const Identity& a, const Identity& b)
    {
        return a.modified == b.modified && a.size == b.size;
    }
};

// Every link in the path is resolved first, so the time and size are those of the program file
// itself. Where the file is gone, the canonical path is empty and the result is an invalid time
// with size 0.
Identity identityOf(const QString& path)
{
    const QFileInfo target(QFileInfo(path).canonicalFilePath());
    return {target.lastModified(), target.size()};
}

struct Known {
    Identity identity;
    A68gVersion version;
};

std::mutex& cacheLock()
{
    // Built at the first call, which C++ makes safe between threads, so no order of start-up among
    // globals matters.
    static std::mutex lock;
    return lock;
}

QHash<QString, Known>& cache()
{
    static QHash<QString, Known> known;
    return known;
}

A68gVersion readVersion(const QString& path)
{
    // Its options and rc files stay out of it: a folder of its own as its
    // home and working folder, without A68G_OPTIONS.
    QTemporaryDir home;
    if (!home.isValid())
        return {};
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("A68G_OPTIONS"));
    environment.insert(QStringLiteral("HOME"), home.path());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home.path());
    process.setStandardInputFile(QProcess::nullDevice());
    // Both channels are read as one, so the version is found whichever of them it is printed on.
    process.setProcessChannelMode(QProcess::MergedChannels);
#ifndef Q_OS_WIN
    // A group of its own, so that what it starts goes with it.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    process.start(path, {QStringLiteral("--version")});
    // False also when the program could not be started, not just when the time is up.
    if (!process.waitForFinished(VersionWaitMs)) {
#ifndef Q_OS_WIN
        // The minus sign addresses the whole group. The id must be above 0, as it is 0 for a
        // program that never started, and kill(0) would signal the caller's own group. It has to
        // come before the wait below, after which the id is gone.
        if (process.processId() > 0)
            ::kill(-pid_t(process.processId()), SIGKILL);
#endif
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return parseA68gVersion(process.readAllStandardOutput());
}

}  // namespace

A68gVersion parseA68gVersion(const QByteArray& output)
{
    A68gVersion version;
    version.output = output;
    const qsizetype eol = output.indexOf('\n');
    // For "Algol 68 Genie 3.1.2\n" the line end is at 20, so the first 20 bytes are taken; output
    // without a line end is taken whole. The cut at 200 is in bytes, before decoding.
    version.banner = QString::fromUtf8(output.left(eol < 0 ? output.size() : eol).trimmed().left(200));
    // At least one dot is required, so "68" in "Algol 68 Genie 3.1.2" is passed over and "3.1.2"
    // is captured. Without a match the number stays empty, which isKnown() reports as unknown.
    static const QRegularExpression number(QStringLiteral("\\b([0-9]+\\.[0-9]+(?:\\.[0-9]+)*)\\b"));
    version.number = number.match(version.banner).captured(1);
    return version;
}

std::optional<A68gVersion> knownA68gVersion(const QString& a68g)
{
    const A68gProgram program = findA68g(a68g);
    if (program.problem != A68gProgram::Problem::None)
        return std::nullopt;
    const Identity identity = identityOf(program.path);
    const std::lock_guard<std::mutex> lock(cacheLock());
    const auto known = cache().constFind(program.path);
    // An entry for a file that has since changed counts as none; it stays in the table until
    // keepA68gVersion() replaces it.
    if (known == cache().constEnd() || !(known->identity == identity))
        return std::nullopt;
    return known->version;
}

void keepA68gVersion(const QString& a68g, const A68gVersion& version)
{
    const A68gProgram program = findA68g(a68g);
    if (program.problem != A68gProgram::Problem::None || !version.isKnown())
        return;
    const std::lock_guard<std::mutex> lock(cacheLock());
    cache().insert(program.path, {identityOf(program.path), version});
}

// The lock is not held while a68g runs, so a slow one does not block lookups of others. Two
// threads may then both run it for the same path, and the later insert stands.
A68gVersion a68gVersion(const QString& a68g)
{
    if (const std::optional<A68gVersion> known = knownA68gVersion(a68g))
        return *known;
    const A68gProgram program = findA68g(a68g);
    if (program.problem != A68gProgram::Problem::None)
        return {};
    const A68gVersion version = readVersion(program.path);
    keepA68gVersion(a68g, version);
    return version;
}
