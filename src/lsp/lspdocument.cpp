/*
 * Keeps a document's text as bytes beside a sorted table of line starts, and uses the table to
 * convert between protocol positions and byte offsets. The table must match the text at all times:
 * the constructor builds it whole, and change rebuilds only the lines around an edit and shifts
 * the rest. The ByteEdit that change returns tells others, such as DocumentCheck, how line numbers
 * moved.
 */
#include "lsp/lspdocument.h"

#include <algorithm>
#include <cstring>

LspDocument::LspDocument(QString uri, qint64 version, QByteArray text)
    : m_uri(std::move(uri)), m_version(version), m_text(std::move(text))
{
    findLines();
}

void LspDocument::findLines()
{
    m_starts.clear();
    m_starts.push_back(0);
    scanLines(0, m_text.size(), true);
}

// The starts of lines after `from` up to `to` (and at `to` when
// `atEnd`), pushed in order. A line starts after LF, after CR LF, and
// after a CR that no LF follows.
void LspDocument::scanLines(qsizetype from, qsizetype to, bool atEnd)
{
    const char* data = m_text.constData();
    const qsizetype size = m_text.size();
    for (qsizetype i = from; i < to; ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r')
            continue;
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        // "a\nb\r\nc" has starts 0, 2 and 5. A start exactly at `to` is left out unless atEnd,
        // since change then adds it from the lines below.
        if (i + 1 < to || (atEnd && i + 1 == to))
            m_starts.push_back(i + 1);
    }
}

qsizetype LspDocument::nextLineStart(int line) const
{
    return line + 1 < lineCount() ? m_starts[size_t(line + 1)] : m_text.size();
}

// `line` must exist. LF is taken off before CR, so that CR LF goes whole.
QByteArrayView LspDocument::lineText(int line) const
{
    const qsizetype start = m_starts[size_t(line)];
    qsizetype end = nextLineStart(line);
    if (end > start && m_text[end - 1] == '\n')
        --end;
    if (end > start && m_text[end - 1] == '\r')
        --end;
    return QByteArrayView(m_text.constData() + start, end - start);
}

int LspDocument::lineAt(qsizetype offset) const
{
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    return int(after - m_starts.begin()) - 1;
}

qsizetype LspDocument::offsetAt(const LspPosition& position, PositionEncoding encoding) const
{
    if (position.line < 0)
        return 0;
    if (position.line >= lineCount())
        return m_text.size();
    const int line = int(position.line);
    return m_starts[size_t(line)] + byteAtCharacter(lineText(line), position.character, encoding);
}

LspPosition LspDocument::positionAt(qsizetype offset, PositionEncoding encoding) const
{
    offset = std::clamp<qsizetype>(offset, 0, m_text.size());
    const int line = lineAt(offset);
    return {line, charactersBefore(lineText(line), offset - m_starts[size_t(line)], encoding)};
}

ByteEdit LspDocument::change(const std::optional<LspRange>& range, const QByteArray& text, PositionEncoding encoding)
{
    ByteEdit edit;
    if (range) {
        qsizetype start = offsetAt(range->start, encoding);
        qsizetype end = offsetAt(range->end, encoding);
        if (end < start)
            std::swap(start, end);
        edit.position = start;
        edit.removed = end - start;
    } else {
        edit.removed = m_text.size();
    }
    edit.inserted = text;
    // These lines are found in the old table, so before the text is replaced.
    edit.firstLine = lineAt(edit.position);
    edit.lastLineBefore = lineAt(edit.position + edit.removed);
    const qsizetype delta = text.size() - edit.removed;
    // The lines from the one before the edit's (a CR there may meet an LF
    // put at the edit's start) through the edit's last are found again;
    // those below it only move.
    const int from = std::max(0, edit.firstLine - 1);
    const bool toEnd = edit.lastLineBefore + 1 >= lineCount();
    const qsizetype oldNext = nextLineStart(edit.lastLineBefore);
    // Inserting "x\n" at offset 2 of "a\nb\nc" saves start 4 here; the scan then finds 0, 2 and 4,
    // and the saved start moves by 2 to 6.
    std::vector<qsizetype> below(m_starts.begin() + edit.lastLineBefore + 1, m_starts.end());
    m_text.replace(edit.position, edit.removed, text);
    m_starts.resize(size_t(from) + 1);
    scanLines(m_starts.back(), toEnd ? m_text.size() : oldNext + delta, toEnd);
    for (const qsizetype start : below)
        m_starts.push_back(start + delta);
    edit.lastLineAfter = lineAt(edit.position + edit.inserted.size());
    return edit;
}
