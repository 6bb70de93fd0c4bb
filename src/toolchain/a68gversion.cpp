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

namespace {

constexpr int VersionWaitMs = 5000;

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
    A68gVersion version;
    // Its options and rc files stay out of it: a folder of its own as its
    // home and working folder, without A68G_OPTIONS.
    QTemporaryDir home;
    if (!home.isValid())
        return version;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("A68G_OPTIONS"));
    environment.insert(QStringLiteral("HOME"), home.path());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home.path());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, {QStringLiteral("--version")});
    if (!process.waitForFinished(VersionWaitMs)) {
        process.kill();
        process.waitForFinished();
        return version;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return version;
    version.output = process.readAllStandardOutput();
    const QByteArray first = version.output.left(version.output.indexOf('\n')).trimmed();
    version.banner = QString::fromUtf8(first.left(200));
    static const QRegularExpression number(QStringLiteral("\\b([0-9]+\\.[0-9]+(?:\\.[0-9]+)*)\\b"));
    version.number = number.match(version.banner).captured(1);
    return version;
}

}  // namespace

A68gVersion a68gVersion(const QString& a68g)
{
    const A68gProgram program = findA68g(a68g);
    if (program.problem != A68gProgram::Problem::None)
        return {};
    const Identity identity = identityOf(program.path);
    {
        const std::lock_guard<std::mutex> lock(cacheLock());
        const auto known = cache().constFind(program.path);
        if (known != cache().constEnd() && known->identity == identity)
            return known->version;
    }
    const A68gVersion version = readVersion(program.path);
    if (version.isKnown()) {
        const std::lock_guard<std::mutex> lock(cacheLock());
        cache().insert(program.path, {identity, version});
    }
    return version;
}
