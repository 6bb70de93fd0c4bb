/*
 * Converts line ends both ways without looking at any other byte. Reading holds each line end back
 * until something follows it, so the file's last one never reaches the editor text; a flag keeps
 * the fact that there were bytes at all. Writing passes on views of the text and puts the last
 * line end back.
 */
#include "text/lineends.h"

namespace {

const char* findLineEnd(const char* p, const char* end)
{
    for (; p < end; ++p)
        if (*p == '\r' || *p == '\n')
            return p;
    return end;
}

}  // namespace

void LineEndNormalizer::feedTo(QByteArrayView data, const std::function<void(QByteArrayView)>& sink)
{
    m_out.clear();
    feed(data, m_out);
    // The view points into m_out, so it holds only until the next call.
    sink(m_out);
}

void LineEndNormalizer::feed(QByteArrayView data, QByteArray& out)
{
    const char* p = data.data();
    const char* const end = p + data.size();
    if (p == end)
        return;
    m_sawAny = true;
    while (p < end) {
        // The CR may have been the last byte of the previous piece, hence a member and not a look
        // ahead.
        if (m_lastWasCr && *p == '\n') {
            m_lastWasCr = false;
            ++p;
            continue;
        }
        m_lastWasCr = false;
        if (*p == '\r' || *p == '\n') {
            // A second line end in a row proves the first was not the last. "a\n\n" gives "a\r\n",
            // with one still pending.
            if (m_pendingEol)
                out.append("\r\n", 2);
            m_pendingEol = true;
            m_lastWasCr = *p == '\r';
            ++p;
            continue;
        }
        if (m_pendingEol) {
            out.append("\r\n", 2);
            m_pendingEol = false;
        }
        const char* runEnd = findLineEnd(p, end);
        out.append(p, runEnd - p);
        p = runEnd;
    }
}

EditorText editorTextFromFile(QByteArrayView fileBytes)
{
    LineEndNormalizer normalizer;
    EditorText text;
    text.bytes.reserve(fileBytes.size());
    normalizer.feed(fileBytes, text.bytes);
    text.hasLines = normalizer.hasLines();
    return text;
}

void forEachFilePiece(QByteArrayView text, bool hasLines, const std::function<void(QByteArrayView)>& sink)
{
    forEachFilePieceOfPart(text, sink);
    if (!text.isEmpty() || hasLines)
        sink(QByteArrayView("\r\n", 2));
}

qsizetype partEnd(QByteArrayView editorText, qsizetype start, qsizetype size)
{
    qsizetype end = qMin(start + size, editorText.size());
    // A part may thus be one byte longer than asked: size 2 from the start of "a\r\nb" ends at 3.
    if (end > start && end < editorText.size() && editorText[end - 1] == '\r' && editorText[end] == '\n')
        ++end;
    return end;
}

void forEachFilePieceOfPart(QByteArrayView text, const std::function<void(QByteArrayView)>& sink)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* runStart = p;
    while (p < end) {
        const char* q = findLineEnd(p, end);
        if (q == end)
            break;
        // A proper CR LF stays inside the run, so "a\r\nb\nc" goes out as "a\r\nb", "\r\n", "c".
        if (*q == '\r' && q + 1 < end && q[1] == '\n') {
            p = q + 2;
            continue;
        }
        // A lone CR or LF.
        sink(QByteArrayView(runStart, q - runStart));
        sink(QByteArrayView("\r\n", 2));
        p = runStart = q + 1;
    }
    if (end > runStart)
        sink(QByteArrayView(runStart, end - runStart));
}

QByteArray fileBytesFromEditor(QByteArrayView editorText, bool hasLines)
{
    QByteArray out;
    out.reserve(editorText.size() + 2);
    forEachFilePiece(editorText, hasLines, [&](QByteArrayView piece) { out.append(piece); });
    return out;
}
