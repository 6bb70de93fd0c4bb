// Loading an a68g's prelude: its version, the cache, its listing.
#include "toolchain/preludeloader.h"

#include "core/atomicfile.h"
#include "core/commanderror.h"
#include "core/ownerfolder.h"
#include "toolchain/a68gprogram.h"
#include "toolchain/a68gversion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QByteArray readListing(const QString& path)
{
    QFile file(path);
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
    connect(&m_runner, &A68gRunner::finished, this, &PreludeLoader::listingMade);
}

PreludeLoader::~PreludeLoader()
{
    m_runner.stop();
}

QString PreludeLoader::cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/zorvik/prelude");
}

void PreludeLoader::load(const QString& a68g)
{
    m_runner.stop();
    m_work.reset();
    m_a68g = a68g;
    const A68gVersion version = a68g.isEmpty() ? A68gVersion() : a68gVersion(a68g);
    if (!version.isKnown())
        return use(nullptr, Source::Fallback);
    m_banner = version.banner.toUtf8();
    if (m_banner == a68::generatedPreludeVersion())
        return use(nullptr, Source::Generated);
    const QByteArray key = QCryptographicHash::hash(version.output, QCryptographicHash::Sha256).toHex().left(32);
    m_cacheFile = cacheFolder() + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".l");
    if (const auto read = m_read.constFind(m_cacheFile); read != m_read.constEnd())
        return use(*read, Source::Cache);
    if (auto table = tableOf(readListing(m_cacheFile), m_banner)) {
        m_read.insert(m_cacheFile, table);
        return use(std::move(table), Source::Cache);
    }
    // a68g writes the listing beside the program it reads: an empty one in
    // a folder of the loader's own, which is also its home.
    m_work = std::make_unique<QTemporaryDir>();
    QFile empty(m_work->filePath(QStringLiteral("empty.a68")));
    if (!m_work->isValid() || !empty.open(QIODevice::WriteOnly) || empty.write("\n") != 1)
        return use(nullptr, Source::Fallback);
    empty.close();
    A68gInvocation invocation;
    invocation.program = findA68g(a68g).path;
    invocation.arguments = {QStringLiteral("--preludelisting"), QStringLiteral("--moids"), QStringLiteral("--norun"),
                            empty.fileName()};
    invocation.workingFolder = m_work->path();
    invocation.environment = A68gEnvironment::Clean;
    invocation.home = m_work->path();
    invocation.timeout = std::chrono::milliseconds(ListingTimeoutMs);
    m_runner.start(invocation);
}

void PreludeLoader::listingMade(const A68gOutcome& outcome)
{
    const QByteArray listing = outcome.ending == A68gOutcome::Ending::Exited && outcome.exitCode == 0
                                   ? readListing(m_work->filePath(QStringLiteral("empty.l")))
                                   : QByteArray();
    m_work.reset();
    auto table = tableOf(listing, m_banner);
    if (!table)
        return use(nullptr, Source::Fallback);
    // Kept for the next start; one that cannot be kept is made again then.
    try {
        makeOwnerOnlyFolder(cacheFolder());
        writeFileAtomically(m_cacheFile, listing);
    } catch (const CommandError&) {
    }
    m_read.insert(m_cacheFile, table);
    use(std::move(table), Source::Listing);
}

void PreludeLoader::use(std::shared_ptr<const a68::ParsedPrelude> table, Source source)
{
    a68::usePreludeTable(std::move(table));
    emit loaded(m_a68g, source);
}
