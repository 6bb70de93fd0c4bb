// A text the client holds open, as the server keeps it: its URI, its
// version, its bytes (UTF-8) and where its lines start, and the way between
// the protocol's positions (line, character in the client's units) and
// byte offsets. Lines end at LF, CR LF or a lone CR, as the protocol counts
// them; a text ending in a line end has an empty last line.
#pragma once

#include "lsp/positionencoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

struct LspPosition {
    qint64 line = 0;
    qint64 character = 0;
    friend bool operator==(const LspPosition& a, const LspPosition& b)
    {
        return a.line == b.line && a.character == b.character;
    }
};

struct LspRange {
    LspPosition start;
    LspPosition end;
};

// One edit as bytes: `removed` bytes at `position` gave way to `inserted`;
// and as lines: those from `firstLine` to `lastLineBefore` gave way to
// those from `firstLine` to `lastLineAfter`.
struct ByteEdit {
    qsizetype position = 0;
    qsizetype removed = 0;
    QByteArray inserted;
    int firstLine = 0;
    int lastLineBefore = 0;
    int lastLineAfter = 0;
};

class LspDocument {
public:
    LspDocument(QString uri, qint64 version, QByteArray text);

    const QString& uri() const { return m_uri; }
    qint64 version() const { return m_version; }
    void setVersion(qint64 version) { m_version = version; }
    const QByteArray& text() const { return m_text; }

    int lineCount() const { return int(m_starts.size()); }
    qsizetype lineStart(int line) const { return m_starts[size_t(line)]; }
    // The line's bytes without its line end.
    QByteArrayView lineText(int line) const;
    // The line holding a byte offset (a line end belongs to its line).
    int lineAt(qsizetype offset) const;
    // Where a line's next starts (the text's length after the last).
    qsizetype nextLineStart(int line) const;

    // A position as a byte offset: a line past the last is the text's end,
    // a character past the line's end is the line's end (before its line
    // end), negative values count as 0.
    qsizetype offsetAt(const LspPosition& position, PositionEncoding encoding) const;
    LspPosition positionAt(qsizetype offset, PositionEncoding encoding) const;

    // The protocol's change: `text` in place of `range`, or of everything
    // when there is no range. Returns the edit as bytes.
    ByteEdit change(const std::optional<LspRange>& range, const QByteArray& text, PositionEncoding encoding);

private:
    void findLines();
    void scanLines(qsizetype from, qsizetype to, bool atEnd);

    QString m_uri;
    qint64 m_version = 0;
    QByteArray m_text;
    std::vector<qsizetype> m_starts;  // each line's first byte
};
