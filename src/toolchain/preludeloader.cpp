// Loading an a68g's prelude: its version, the cache, its listing.
#include "toolchain/preludeloader.h"

#include "core/atomicfile.h"
#include "core/commanderror.h"
#include "core/ownerfolder.h"
#include "toolchain/a68gprogram.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QByteArray readListing(const QString& path)
{
    QFile file(path);
    // The size is tested before anything is read, and the read below is bounded too, should the
    // file grow in between. Failure gives empty bytes, which tableOf() turns into no table.
    if (!file.open(QIODevice::ReadOnly) || file.size() > PreludeLoader::MaxListingBytes)
        return {};
    return file.read(PreludeLoader::MaxListingBytes);
}

// The table of a listing, when it is one of the a68g that `banner` names:
// a listing cut short, or another's, is no use.
std::shared_ptr<const a68::ParsedPrelude> tableOf(const QByteArray& listing, const QByteArray& banner)
{
    if (listing.isEmpty())
        return nullptr;
    auto table = std::make_shared<a68::ParsedPrelude>(a68::parsePreludeListing(listing));
    if (table->version != banner || table->entries.empty())
        return nullptr;
    return table;
}

}  // namespace

PreludeLoader::PreludeLoader(QObject* parent) : QObject(parent)
{
    connect(&m_runner, &A68gRunner::finished, this, &PreludeLoader::a68gEnded);
}

PreludeLoader::~PreludeLoader()
{
    // Members go in reverse order, so m_work's folder would be deleted before m_runner; stopping
    // first ends a68g while its folder still exists.
    m_runner.stop();
}

QString PreludeLoader::cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/zorvik/prelude");
}

void PreludeLoader::load(const QString& a68g)
{
    // The earlier run works inside m_work, so it is stopped before that folder is deleted.
    m_runner.stop();
    m_work.reset();
    m_a68g = a68g;
    if (a68g.isEmpty() || findA68g(a68g).problem != A68gProgram::Problem::None)
        return use(nullptr, Source::Fallback);
    if (const std::optional<A68gVersion> known = knownA68gVersion(a68g))
        return versionKnown(*known);
    start(Step::Version, {QStringLiteral("--version")});
}

// a68g in a folder of the loader's own, which is also its home: its options
// and rc files stay out of it, and it writes the listing beside the
// program it reads there.
void PreludeLoader::start(Step step, const QStringList& arguments)
{
    // Both steps finish through the same signal; a68gEnded() tells them apart by this.
    m_step = step;
    if (!m_work)
        m_work = std::make_unique<QTemporaryDir>();
    if (!m_work->isValid())
        return use(nullptr, Source::Fallback);
    A68gInvocation invocation;
    invocation.program = findA68g(m_a68g).path;
    invocation.arguments = arguments;
    invocation.workingFolder = m_work->path();
    invocation.environment = A68gEnvironment::Clean;
    invocation.home = m_work->path();
    invocation.standardOutput.wiring = OutputWiring::Capture;
    // The version text may come on either stream, so both are captured together; the listing goes
    // to a file, and error output is dropped.
    invocation.standardError.wiring = step == Step::Version ? OutputWiring::WithOutput : OutputWiring::Discard;
    invocation.timeout = std::chrono::milliseconds(step == Step::Version ? VersionWaitMs : ListingTimeoutMs);
    m_runner.start(invocation);
}

void PreludeLoader::a68gEnded(const A68gOutcome& outcome)
{
    if (m_step == Step::Listing)
        return listingMade(outcome);
    A68gVersion version;
    // Only a clean exit is parsed and kept, so a timeout or failed run is not remembered as this
    // a68g's version.
    if (outcome.ending == A68gOutcome::Ending::Exited && outcome.exitCode == 0) {
        version = parseA68gVersion(outcome.standardOutput);
        keepA68gVersion(m_a68g, version);
    }
    versionKnown(version);
}

void PreludeLoader::versionKnown(const A68gVersion& version)
{
    if (!version.isKnown())
        return use(nullptr, Source::Fallback);
    m_banner = version.banner.toUtf8();
    if (m_banner == a68::generatedPreludeVersion())
        return use(nullptr, Source::Generated);
    // The whole version output is hashed, not just the banner, so two builds with the same first
    // line get separate files. The 64 hex digits are cut to 32 for the name.
    const QByteArray key = QCryptographicHash::hash(version.output, QCryptographicHash::Sha256).toHex().left(32);
    m_cacheFile = cacheFolder() + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".l");
    if (const auto read = m_read.constFind(m_cacheFile); read != m_read.constEnd())
        return use(*read, Source::Cache);
    // A cached file that is missing, oversized or of another banner gives no table, and control
    // falls through to making a new listing.
    if (auto table = tableOf(readListing(m_cacheFile), m_banner)) {
        m_read.insert(m_cacheFile, table);
        return use(std::move(table), Source::Cache);
    }
    // A version already known skips start(), so the folder may not exist yet.
    if (!m_work)
        m_work = std::make_unique<QTemporaryDir>();
    QFile empty(m_work->filePath(QStringLiteral("empty.a68")));
    if (!m_work->isValid() || !empty.open(QIODevice::WriteOnly) || empty.write("\n") != 1)
        return use(nullptr, Source::Fallback);
    // Closing flushes the newline to disk before a68g opens the file.
    empty.close();
    start(Step::Listing, {QStringLiteral("--preludelisting"), QStringLiteral("--moids"), QStringLiteral("--norun"),
                          empty.fileName()});
}

void PreludeLoader::listingMade(const A68gOutcome& outcome)
{
    // Read before m_work is reset, since that deletes the folder holding the listing.
    const QByteArray listing = outcome.ending == A68gOutcome::Ending::Exited && outcome.exitCode == 0
                                   ? readListing(m_work->filePath(QStringLiteral("empty.l")))
                                   : QByteArray();
    m_work.reset();
    auto table = tableOf(listing, m_banner);
    if (!table)
        return use(nullptr, Source::Fallback);
    // Kept for the next start; one that cannot be kept is made again then.
    try {
        // Reached only once tableOf() has accepted the listing, so a bad one never replaces the
        // cached file.
        makeOwnerOnlyFolder(cacheFolder());
        writeFileAtomically(m_cacheFile, listing);
    } catch (const CommandError&) {
    }
    // Inserted before the move below, which leaves `table` empty.
    m_read.insert(m_cacheFile, table);
    use(std::move(table), Source::Listing);
}

// Each load that is not dropped ends here, whatever its source; a null table stands for the one in
// the tree.
void PreludeLoader::use(std::shared_ptr<const a68::ParsedPrelude> table, Source source)
{
    m_work.reset();
    a68::usePreludeTable(std::move(table));
    emit loaded(m_a68g, source);
}
