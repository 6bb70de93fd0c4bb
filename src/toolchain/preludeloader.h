// The prelude that completion, hover and the hints' did-you-mean offer is
// that of the a68g that will run the program. The table in the tree was
// made from one a68g (text/a68prelude.h); for another version, that
// a68g's own listing (`a68g --preludelisting`) is read once into the
// user's cache folder, and from there after; without one, the table in the
// tree stays.
#pragma once

#include "text/a68prelude.h"
#include "toolchain/a68grunner.h"
#include "toolchain/a68gversion.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class PreludeLoader : public QObject {
    Q_OBJECT

public:
    // Where the table in use came from.
    enum class Source {
        Generated,  // the a68g is the version the table in the tree was made from
        Cache,      // its listing, read before, from the cache folder
        Listing,    // its listing, made now and kept in the cache folder
        Fallback,   // the table in the tree, for want of the a68g's own: none there, no version, no listing
    };
    Q_ENUM(Source)

    // A listing bigger than this is no prelude listing.
    static constexpr qint64 MaxListingBytes = 16 << 20;
    static constexpr int ListingTimeoutMs = 20000;

    explicit PreludeLoader(QObject* parent = nullptr);
    ~PreludeLoader() override;

    // The a68g in use is `a68g` now (a path, or a name looked up on PATH;
    // empty for none): its prelude is put in use once its version is known
    // (at once when it was read before) and, for a version not the tree's,
    // its listing read from the cache or made by a68g; the table before
    // stays in use until then. Nothing here waits for a68g. A load still
    // under way for another is dropped.
    void load(const QString& a68g);
    bool isLoading() const { return m_runner.isRunning(); }

    // The cache folder's listings, one a file, named after the a68g's
    // whole --version text (the version and what its build had).
    static QString cacheFolder();

signals:
    // The table for `a68g` is in use.
    void loaded(const QString& a68g, PreludeLoader::Source source);

private:
    enum class Step { Version, Listing };
    void start(Step step, const QStringList& arguments);
    void a68gEnded(const A68gOutcome& outcome);
    void versionKnown(const A68gVersion& version);
    void use(std::shared_ptr<const a68::ParsedPrelude> table, Source source);
    void listingMade(const A68gOutcome& outcome);

    A68gRunner m_runner;
    Step m_step = Step::Version;
    std::unique_ptr<QTemporaryDir> m_work;  // a68g's home, and where it writes the listing
    QString m_a68g;
    QByteArray m_banner;  // the version's first line, which a listing of it starts with
    QString m_cacheFile;
    // The tables read this run, by cache file: a68prelude.h keeps each one
    // put in use, and a second load of the same is that one.
    QHash<QString, std::shared_ptr<const a68::ParsedPrelude>> m_read;
};
