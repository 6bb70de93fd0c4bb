/*
 * Writes and reads the header of a recovery copy and streams the document bytes behind it. Reading
 * goes in two steps: readRecoveryFile parses the start of the file and records where the text
 * begins and any fault, then readRecoveryBytes opens the file again and uses that offset and size.
 * Problems in the header are reported as text in the fault field, and an empty fault means the
 * header and the file's length agree.
 */
#include "document/recoverycopy.h"

#include <QFile>
#include <QHash>

namespace {

// A header longer than this is not one of ours.
constexpr qint64 MaxHeader = 64 * 1024;
constexpr qint64 Piece = 4 << 20;

// Percent-encoding keeps a line break in a path from ending its header line early; '/' is left as
// it is for readability. "/me/a b%.a68" becomes "/me/a%20b%25.a68".
QByteArray encodePath(const QString& path)
{
    return QFile::encodeName(path).toPercentEncoding("/");
}

QString decodePath(const QByteArray& value)
{
    return QFile::decodeName(QByteArray::fromPercentEncoding(value));
}

// Refuses negative numbers as well as text that is no number; `out` is overwritten even then, so
// use it only after true.
bool toNumber(const QByteArray& text, qint64& out)
{
    bool ok = false;
    out = text.toLongLong(&ok);
    return ok && out >= 0;
}

// Returns the fault, or an empty string when all is well. `header` may be partly filled when a
// fault comes back.
QString parseHeader(const QByteArray& lines, RecoveryHeader& header)
{
    QHash<QByteArray, QByteArray> fields;
    for (const QByteArray& line : lines.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Catches both a missing '=' (-1) and an empty key (0). An empty line fails here too, so
        // `lines` must come without its closing line breaks.
        if (eq <= 0)
            return QStringLiteral("a header line without a key");
        // Splits at the first '=' only, so a value may hold more of them; when a key is repeated,
        // the last one counts.
        fields.insert(line.left(eq), line.mid(eq + 1));
    }
    for (const char* key : {"path", "folder", "time", "pid", "boot", "started", "size"})
        if (!fields.contains(key))
            return QStringLiteral("no %1 in the header").arg(QLatin1String(key));
    header.documentPath = decodePath(fields.value("path"));
    header.startFolder = decodePath(fields.value("folder"));
    header.time = QDateTime::fromString(QString::fromLatin1(fields.value("time")), Qt::ISODateWithMs);
    header.writer.bootId = QByteArray::fromPercentEncoding(fields.value("boot"));
    if (!header.time.isValid())
        return QStringLiteral("a time that is not one");
    if (!toNumber(fields.value("pid"), header.writer.pid) || header.writer.pid == 0
        || !toNumber(fields.value("started"), header.writer.startTicks) || !toNumber(fields.value("size"), header.size))
        return QStringLiteral("a number that is not one");
    return QString();
}

}  // namespace

QByteArray encodeRecoveryHeader(const RecoveryHeader& h)
{
    QByteArray out(RecoveryFormatLine);
    out += "\npath=" + encodePath(h.documentPath);
    out += "\nfolder=" + encodePath(h.startFolder);
    out += "\ntime=" + h.time.toUTC().toString(Qt::ISODateWithMs).toLatin1();
    out += "\npid=" + QByteArray::number(h.writer.pid);
    out += "\nboot=" + h.writer.bootId.toPercentEncoding();
    out += "\nstarted=" + QByteArray::number(h.writer.startTicks);
    out += "\nsize=" + QByteArray::number(h.size);
    // The first line break ends the size line, the second makes the empty line that
    // parseRecoveryFile searches for.
    out += "\n\n";
    return out;
}

RecoveryFile readRecoveryFile(const QString& path)
{
    QFile file(path);
    RecoveryFile copy;
    if (file.open(QIODevice::ReadOnly))
        copy = parseRecoveryFile(file.read(MaxHeader), file.size());
    else
        copy.fault = file.errorString();
    copy.path = path;
    return copy;
}

RecoveryFile parseRecoveryFile(QByteArrayView start, qint64 fileSize)
{
    RecoveryFile copy;
    start = start.first(qMin<qsizetype>(start.size(), MaxHeader));
    const QByteArray formatLine = QByteArray(RecoveryFormatLine) + '\n';
    if (!start.startsWith(formatLine)) {
        // The same name with another number is a format from another version.
        copy.fault = start.startsWith("zorvik recovery copy ") ? QStringLiteral("a format this version does not know")
                                                               : QStringLiteral("not a recovery copy");
        return copy;
    }
    // Starts at the line break that ends the format line, so that a header with no fields is found
    // too: its length comes out as -1 and is reported as empty.
    const qsizetype end = start.indexOf(QByteArrayView("\n\n"), formatLine.size() - 1);
    if (end < 0) {
        copy.fault = QStringLiteral("a header without its end");
        return copy;
    }
    copy.textOffset = end + 2;
    const qsizetype length = end - formatLine.size();
    copy.fault = length <= 0 ? QStringLiteral("an empty header")
                             : parseHeader(start.sliced(formatLine.size(), length).toByteArray(), copy.header);
    // Compared with what follows the header, so that no size can overflow.
    const qint64 following = fileSize - copy.textOffset;
    // With the text at offset 200 and size=39, a file of 239 bytes is whole, one of 230 is cut
    // short and one of 250 is too long. An earlier fault is kept, as the size may not have been
    // read then.
    if (copy.fault.isEmpty() && copy.header.size != following)
        copy.fault = copy.header.size > following ? QStringLiteral("cut short")
                                                  : QStringLiteral("longer than its header says");
    return copy;
}

bool readRecoveryBytes(const RecoveryFile& copy, const std::function<void(QByteArrayView)>& sink)
{
    QFile file(copy.path);
    // The length is checked again because the file may have changed since its header was read.
    if (!file.open(QIODevice::ReadOnly) || file.size() - copy.textOffset != copy.header.size
        || !file.seek(copy.textOffset))
        return false;
    QByteArray piece(Piece, Qt::Uninitialized);
    qint64 left = copy.header.size;
    while (left > 0) {
        // Reads at most one piece at a time: 10 MiB arrive as 4, 4 and 2. A failure midway returns
        // false after `sink` has had the earlier pieces, so the caller must be able to drop them.
        const qint64 n = file.read(piece.data(), qMin(left, Piece));
        if (n <= 0)
            return false;
        sink(QByteArrayView(piece.constData(), n));
        left -= n;
    }
    return true;
}
