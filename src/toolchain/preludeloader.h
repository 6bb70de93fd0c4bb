// The prelude that completion, hover and the hints' did-you-mean offer is
// that of the a68g that will run the program. The table in the tree was
// made from one a68g (text/a68prelude.h); for another version, that
// a68g's own listing (`a68g --preludelisting`) is read once into the
// user's cache folder, and from there after; without one, the table in the
// tree stays.
#pragma once

#include "text/a68prelude.h"
#include "toolchain/a68grunner.h"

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
    // empty for none): its prelude is put in use at once where its version
    // is the tree's or its listing is in the cache, else once a68g has made
    // it (the table before stays in use until then). A load still under way
    // for another is dropped.
    void load(const QString& a68g);
    bool isLoading() const { return m_runner.isRunning(); }

    // The cache folder's listings, one a file, named after the a68g's
    // whole --version text (the version and what its build had).
    static QString cacheFolder();

signals:
    // The table for `a68g` is in use.
    void loaded(const QString& a68g, PreludeLoader::Source source);

private:
    void use(std::shared_ptr<const a68::ParsedPrelude> table, Source source);
    void listingMade(const A68gOutcome& outcome);

    A68gRunner m_runner;
    std::unique_ptr<QTemporaryDir> m_work;  // where a68g writes the listing
    QString m_a68g;
    QByteArray m_banner;  // the version's first line, which a listing of it starts with
    QString m_cacheFile;
    // The tables read this run, by cache file: a68prelude.h keeps each one
    // put in use, and a second load of the same is that one.
    QHash<QString, std::shared_ptr<const a68::ParsedPrelude>> m_read;
};
