// The pieces of an analysed text: whole lines of about PieceBytes each.
// An edit merges the pieces it touches into one and marks it; a question
// first reads the marked piece's lines again, then lexes it and the pieces
// after it while the state they start with changes.
#include "text/analysedtext.h"

#include "text/a68names.h"
#include "text/textchunk.h"

#include <algorithm>
#include <cstring>

namespace a68 {

namespace {

// Answers questions about lines, tokens, folds and context from a list of pieces, each with its
// own line starts, lexer states and tokens. The work is put off until a question comes, and then
// goes in a fixed order: scanAll, lexThrough, and tokens where they are wanted. m_known,
// m_linesKnown and m_lexedUpTo tell up to which piece the starts, the line numbers and the lexing
// hold; a change at piece k lowers them to k at most. Scanning can merge and split pieces, so a
// question takes piece numbers only after it.
bool endsLine(char c, LineBreaks breaks)
{
    return c == '\n' || (c == '\r' && breaks == LineBreaks::Any);
}

}  // namespace

// At least one byte, so that each piece in rebuild moves forward. The text is the same, so the
// revision stays as it is although all pieces are made anew.
void AnalysedText::setPieceBytes(qsizetype bytes)
{
    m_pieceBytes = std::max<qsizetype>(1, bytes);
    rebuild();
}

// The object owns this text; setText and edit are for this form only.
AnalysedText::AnalysedText(QByteArray text, LineBreaks breaks)
    : m_own(std::make_unique<ByteText>(std::move(text))), m_source(m_own.get()), m_breaks(breaks)
{
    init();
}

// Only a pointer to the source is kept, so the source must outlive this object. Its changes have
// to be reported through edited or reset.
AnalysedText::AnalysedText(const TextSource& source, LineBreaks breaks) : m_source(&source), m_breaks(breaks)
{
    init();
}

// Defined here, where a68names.h is included, because destroying m_names needs the complete type.
AnalysedText::~AnalysedText() = default;

void AnalysedText::init()
{
    // Made before rebuild, which calls it at once.
    m_names = std::make_unique<NameAnalysis>(*this);
    rebuild();
}

void AnalysedText::setText(QByteArray text)
{
    Q_ASSERT(m_own);
    m_own->set(std::move(text));
    reset();
}

void AnalysedText::reset()
{
    // The revision goes up with each replaced text, even when the new text is equal to the old.
    ++m_revision;
    rebuild();
}

void AnalysedText::rebuild()
{
    m_names->clear();
    m_chunks.clear();
    m_tokenBytes = 0;
    const qsizetype n = m_source->size();
    const QByteArrayView all = n > 0 ? m_source->read(0, n) : QByteArrayView();
    qsizetype pos = 0;
    // The body runs at least once, so an empty text still has one piece with one line; the other
    // methods count on piece 0 being there.
    do {
        qsizetype end = std::min(n, pos + m_pieceBytes);
        // On to the end of the line the piece's last byte is on.
        while (end < n && !endsLine(all[end - 1], m_breaks))
            ++end;
        // The search above stops after a CR; when an LF follows, it is taken in too, so that no CR
        // LF is cut by the edge of two pieces.
        if (end < n && m_breaks == LineBreaks::Any && all[end - 1] == '\r' && all[end] == '\n')
            ++end;
        auto c = std::make_unique<Chunk>();
        c->length = end - pos;
        c->states.assign(1, TextStartState);
        m_chunks.push_back(std::move(c));
        splitLines(*m_chunks.back(), pos, end == n);
        pos = end;
    } while (pos < n);
    // One entry more than pieces, the last for the text's length and line count. Only entry 0 is
    // right as yet; chunkStart and chunkFirstLine fill in the others when asked.
    m_starts.assign(m_chunks.size() + 1, 0);
    m_firstLines.assign(m_chunks.size() + 1, 0);
    m_known = 0;
    m_linesKnown = 0;
    // splitLines has marked each piece as scanned, so none is waiting.
    m_unscanned = 0;
    m_lexedUpTo = 0;
    m_names->chunksChanged(0, true);
}

// The line starts of a piece [start, start + length) of the text; the
// last piece also holds the empty line after a final line end.
void AnalysedText::splitLines(Chunk& c, qsizetype start, bool last) const
{
    c.lineStarts.assign(1, 0);
    const QByteArrayView bytes = c.length > 0 ? m_source->read(start, c.length) : QByteArrayView();
    const char* s = bytes.data();
    const qsizetype n = bytes.size();
    // Kept from line to line, so that a text with many lone CRs is not searched again for the same
    // LF at each line.
    qsizetype lf = -1;  // the next LF at or after i, or n
    for (qsizetype i = 0; i < n;) {
        if (lf < i) {
            const void* hit = std::memchr(s + i, '\n', size_t(n - i));
            lf = hit ? static_cast<const char*>(hit) - s : n;
        }
        // Without an LF ahead, lf is n and this becomes n + 1, which the test below takes as the
        // end. For `a\r\nb` the first turn gives 3, the second 5, so the lines start at 0 and 3.
        qsizetype next = lf + 1;  // where the line after this one starts
        if (m_breaks == LineBreaks::Any) {
            const void* cr = std::memchr(s + i, '\r', size_t(lf - i));
            // A CR alone ends a line; a CR right before an LF is part of its line end.
            if (cr) {
                const qsizetype at = static_cast<const char*>(cr) - s;
                // A CR that is the piece's last byte counts as alone here; scan has already joined
                // pieces whose edge cut a CR LF.
                if (!(at + 1 < n && s[at + 1] == '\n'))
                    next = at + 1;
            }
        }
        if (next > n)
            break;
        // A start equal to n is the first line of the next piece, unless there is none.
        if (next < n || last)
            c.lineStarts.push_back(int(next));
        i = next;
    }
    // The first state is kept; the others are only filled up to the number of lines until lex sets
    // them.
    c.states.resize(c.lineStarts.size(), c.states.empty() ? TextStartState : c.states.front());
    c.folds.assign(c.lineStarts.size(), {});
    c.scanned = true;
}

qsizetype AnalysedText::size() const
{
    return m_source->size();
}

QByteArrayView AnalysedText::bytes(qsizetype start, qsizetype length) const
{
    const qsizetype n = size();
    // Out-of-range requests are cut to the text, and nothing left gives an empty view without
    // asking the source.
    start = std::clamp<qsizetype>(start, 0, n);
    length = std::clamp<qsizetype>(length, 0, n - start);
    return length > 0 ? m_source->read(start, length) : QByteArrayView();
}

QByteArray AnalysedText::text() const
{
    return bytes(0, size()).toByteArray();
}

void AnalysedText::edit(qsizetype position, qsizetype removed, QByteArrayView inserted)
{
    Q_ASSERT(m_own);
    const qsizetype n = m_own->size();
    position = std::clamp<qsizetype>(position, 0, n);
    removed = std::clamp<qsizetype>(removed, 0, n - position);
    // The pieces are changed before the bytes: edited works with positions in the old text and
    // with the pieces' lengths.
    edited(position, removed, inserted.size());
    m_own->replace(position, removed, inserted);
}

void AnalysedText::edited(qsizetype position, qsizetype removed, qsizetype inserted)
{
    ++m_revision;
    // The revision has gone up already, even for an edit that changes nothing.
    if (removed == 0 && inserted == 0)
        return;
    const int first = chunkAt(position);
    // The last removed byte decides, not the place after it: with pieces 0 to 100 and 100 to 200,
    // removing 20 bytes at 80 touches only the first.
    const int last = removed > 0 ? chunkAt(position + removed - 1) : first;
    // A piece whose reading looked past the edit's place is read again.
    m_names->edited(first, position);
    // The pieces the edit touches become one, marked.
    qsizetype total = 0;
    for (int k = first; k <= last; ++k) {
        Chunk& c = chunk(k);
        total += c.length;
        m_names->forget(c);
        // The count is lowered by the old length, the one it was raised by.
        if (c.hasTokens)
            m_tokenBytes -= c.length;
        // Pieces after the first are about to go, so a marked one leaves the count. The first
        // stays and is counted by markChanged.
        if (!c.scanned && k > first)
            --m_unscanned;
    }
    m_chunks.erase(m_chunks.begin() + first + 1, m_chunks.begin() + last + 1);
    m_starts.resize(m_chunks.size() + 1);
    m_firstLines.resize(m_chunks.size() + 1);
    Chunk& c = chunk(first);
    // May be 0 when all of the piece was removed; scan then merges the piece or drops it.
    c.length = std::max<qsizetype>(0, total - removed + inserted);
    markChanged(first, last > first);
}

// Piece k holds other text now: its lines, tokens and all after it are
// read again; with `renumbered`, pieces came or went at k.
void AnalysedText::markChanged(int k, bool renumbered) const
{
    Chunk& c = chunk(k);
    // Counted only when not marked yet, or scanAll would never see the count reach zero.
    if (c.scanned) {
        c.scanned = false;
        ++m_unscanned;
    }
    c.lexed = false;
    c.hasTokens = false;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<StoredToken>().swap(c.tokens);
    // k and not k - 1: where piece k starts depends only on the pieces before it, so that entry
    // still holds.
    m_known = std::min(m_known, k);
    m_linesKnown = std::min(m_linesKnown, k);
    m_lexedUpTo = std::min(m_lexedUpTo, k);
    m_names->chunksChanged(k, renumbered);
}

// Merges piece k+1 into piece k, which is read again.
void AnalysedText::mergeWithNext(int k) const
{
    Chunk& c = chunk(k);
    Chunk& next = chunk(k + 1);
    // Both counts are taken off before the length grows, or more would be subtracted than was
    // added.
    if (c.hasTokens)
        m_tokenBytes -= c.length;
    if (next.hasTokens)
        m_tokenBytes -= next.length;
    c.length += next.length;
    // Piece k + 1 disappears, so if it was marked it leaves the count; piece k is counted by
    // markChanged.
    if (!next.scanned)
        --m_unscanned;
    m_names->forget(c);
    m_names->forget(next);
    m_chunks.erase(m_chunks.begin() + k + 1);
    m_starts.pop_back();
    m_firstLines.pop_back();
    markChanged(k, true);
}

// Cuts a long piece at line starts into pieces of about PieceBytes.
void AnalysedText::split(int k) const
{
    Chunk& c = chunk(k);
    // Twice the size is the limit, so that small edits do not cut pieces again and again. A single
    // line cannot be cut, however long.
    if (c.length < 2 * m_pieceBytes || c.lineStarts.size() < 2)
        return;
    const bool last = k == chunkCount() - 1;
    std::vector<std::unique_ptr<Chunk>> pieces;
    size_t line = 0;
    while (line < c.lineStarts.size()) {
        const qsizetype from = c.lineStarts[line];
        size_t next = line + 1;
        // Example with PieceBytes 100, lines starting at 0, 60, 120 and 180, and length 250: the
        // first piece takes two lines and ends at 120, the second runs from 120 to 250.
        while (next < c.lineStarts.size() && c.lineStarts[next] - from < m_pieceBytes)
            ++next;
        // The empty line after a final line end stays with the line before.
        if (next + 1 == c.lineStarts.size() && last && c.lineStarts.back() == c.length)
            ++next;
        const qsizetype to = next < c.lineStarts.size() ? c.lineStarts[next] : c.length;
        auto piece = std::make_unique<Chunk>();
        piece->length = to - from;
        for (size_t l = line; l < next; ++l)
            piece->lineStarts.push_back(int(c.lineStarts[l] - from));
        // The first piece goes on with the state the whole had; the others get theirs in
        // lexThrough.
        piece->states.assign(piece->lineStarts.size(), line == 0 ? c.states.front() : TextStartState);
        piece->folds.assign(piece->lineStarts.size(), {});
        // The line starts are already right, so the new pieces do not add to m_unscanned.
        piece->scanned = true;
        pieces.push_back(std::move(piece));
        line = next;
    }
    if (pieces.size() < 2)
        return;
    m_names->forget(c);
    // The first piece starts where the whole did: the names go on from there.
    pieces.front()->names.start = std::move(c.names.start);
    if (c.hasTokens)
        m_tokenBytes -= c.length;
    m_chunks.erase(m_chunks.begin() + k);
    m_chunks.insert(m_chunks.begin() + k, std::make_move_iterator(pieces.begin()),
                    std::make_move_iterator(pieces.end()));
    m_starts.resize(m_chunks.size() + 1);
    m_firstLines.resize(m_chunks.size() + 1);
    // Piece k still starts where it did, but everything after it is numbered and placed anew.
    m_known = std::min(m_known, k);
    m_linesKnown = std::min(m_linesKnown, k);
    m_lexedUpTo = std::min(m_lexedUpTo, k);
    m_names->chunksChanged(k, true);
}

qsizetype AnalysedText::chunkStart(int k) const
{
    // Entries up to m_known are right, so only the missing sums are added. k may be chunkCount(),
    // which gives the end of the last piece.
    while (m_known < k) {
        m_starts[size_t(m_known) + 1] = m_starts[size_t(m_known)] + m_chunks[size_t(m_known)]->length;
        ++m_known;
    }
    return m_starts[size_t(k)];
}

int AnalysedText::chunkAt(qsizetype position) const
{
    const int count = chunkCount();
    if (position <= 0)
        return 0;
    // Within what is known, by halves; beyond it, piece by piece.
    if (m_known > 0 && position < m_starts[size_t(m_known)]) {
        // The first start beyond the position is found, and the piece before it is the answer:
        // with starts 0, 100 and 200, position 100 is in piece 1.
        const auto after = std::upper_bound(m_starts.begin(), m_starts.begin() + m_known + 1, position);
        return int(after - m_starts.begin()) - 1;
    }
    int k = m_known;
    // Stops at the last piece, so a position at the text's length or past it belongs there.
    while (k + 1 < count && chunkStart(k + 1) <= position)
        ++k;
    return k;
}

void AnalysedText::scanAll() const
{
    // Costs nothing when no piece is marked. The number of pieces is asked for on each turn,
    // because scan can change it.
    for (int k = 0; m_unscanned > 0 && k < chunkCount(); ++k)
        if (!chunk(k).scanned)
            scan(k);
}

// Reads a marked piece's lines again. A piece ends at a line end: one that
// does not any more takes in the piece after it, and a CR LF cut by the
// edge of two pieces joins them.
void AnalysedText::scan(int k) const
{
    // Each merge gives the piece new edges, so the tests start over until neither edge needs one.
    // Only the last piece may end without a line end.
    for (;;) {
        Chunk& c = chunk(k);
        const bool last = k == chunkCount() - 1;
        if (!last) {
            const qsizetype start = chunkStart(k);
            const char tail = c.length > 0 ? m_source->read(start + c.length - 1, 1)[0] : '\0';
            const char head = start + c.length < size() ? m_source->read(start + c.length, 1)[0] : '\0';
            if (c.length == 0 || !endsLine(tail, m_breaks)
                || (m_breaks == LineBreaks::Any && tail == '\r' && head == '\n')) {
                mergeWithNext(k);
                continue;
            }
        }
        // The front edge matters too: with `x\r` before and `y\n` here, removing the y leaves the
        // LF of a CR LF at the start of this piece.
        if (k > 0 && m_breaks == LineBreaks::Any && c.length > 0) {
            const qsizetype start = chunkStart(k);
            if (m_source->read(start - 1, 1)[0] == '\r' && m_source->read(start, 1)[0] == '\n') {
                --k;
                mergeWithNext(k);
                continue;
            }
        }
        if (c.length == 0 && k > 0 && last) {
            // An empty last piece: the one before it holds the text's end.
            Chunk& prev = chunk(k - 1);
            // The piece before becomes the last, and only the last one holds the empty line after
            // a final line end, so its lines must be read again.
            if (prev.scanned) {
                prev.scanned = false;
                ++m_unscanned;
            }
            prev.lexed = false;
            // The dropped piece was itself marked, so it leaves the count.
            --m_unscanned;
            m_names->forget(c);
            m_chunks.pop_back();
            m_starts.pop_back();
            m_firstLines.pop_back();
            m_known = std::min(m_known, k - 1);
            m_linesKnown = std::min(m_linesKnown, k - 1);
            m_lexedUpTo = std::min(m_lexedUpTo, k - 1);
            m_names->chunksChanged(k - 1, true);
            --k;
            continue;
        }
        break;
    }
    // Fetched again, since merging may have changed k.
    Chunk& c = chunk(k);
    const int state = c.states.empty() ? TextStartState : c.states.front();
    c.states.assign(1, state);
    splitLines(c, chunkStart(k), k == chunkCount() - 1);
    // Lowered before split, whose pieces count as scanned.
    --m_unscanned;
    m_linesKnown = std::min(m_linesKnown, k);
    split(k);
}

int AnalysedText::chunkFirstLine(int k) const
{
    // Line numbers are sums over the pieces' line starts, so no piece before k may still be
    // marked.
    scanAll();
    while (m_linesKnown < k) {
        m_firstLines[size_t(m_linesKnown) + 1] =
            m_firstLines[size_t(m_linesKnown)] + int(m_chunks[size_t(m_linesKnown)]->lineStarts.size());
        ++m_linesKnown;
    }
    return m_firstLines[size_t(k)];
}

int AnalysedText::chunkOfLine(int line) const
{
    const int count = chunkCount();
    // Asking for the number past the last piece fills in all the sums that the search below needs.
    chunkFirstLine(count);
    const auto after = std::upper_bound(m_firstLines.begin(), m_firstLines.begin() + count, line);
    // A line below zero gives piece 0, and one past the end gives the last piece.
    return std::max(0, int(after - m_firstLines.begin()) - 1);
}

int AnalysedText::lineCount() const
{
    scanAll();
    return chunkFirstLine(chunkCount());
}

qsizetype AnalysedText::lineStart(int line) const
{
    scanAll();
    if (line <= 0)
        return 0;
    if (line >= lineCount())
        return size();
    const int k = chunkOfLine(line);
    // Line starts are kept relative to the piece, so an edit further up moves them without
    // touching them.
    return chunkStart(k) + chunk(k).lineStarts[size_t(line - chunkFirstLine(k))];
}

int AnalysedText::lineAt(qsizetype position) const
{
    scanAll();
    position = std::clamp<qsizetype>(position, 0, size());
    const int k = chunkAt(position);
    const Chunk& c = chunk(k);
    const qsizetype offset = position - chunkStart(k);
    // The first start in a piece is 0, so there is always one at or before the offset.
    const auto after = std::upper_bound(c.lineStarts.begin(), c.lineStarts.end(), offset);
    return chunkFirstLine(k) + int(after - c.lineStarts.begin()) - 1;
}

qsizetype AnalysedText::lineEnd(int line) const
{
    const qsizetype start = lineStart(line);
    qsizetype end = lineStart(line + 1);
    if (end > start) {
        // At most two bytes are needed, and none from before the line. For `ab\r\n` the end goes
        // from 4 to 3 for the LF and to 2 for the CR.
        const QByteArrayView tail = bytes(std::max(start, end - 2), end - std::max(start, end - 2));
        qsizetype i = tail.size();
        if (i > 0 && tail[i - 1] == '\n') {
            --end;
            --i;
            if (i > 0 && tail[i - 1] == '\r' && m_breaks == LineBreaks::Any)
                --end;
        } else if (i > 0 && tail[i - 1] == '\r' && m_breaks == LineBreaks::Any) {
            --end;
        }
    }
    return end;
}

QByteArrayView AnalysedText::lineText(int line) const
{
    const qsizetype start = lineStart(line);
    return bytes(start, lineEnd(line) - start);
}

// Lexing goes on from the first piece not lexed from the right state; a
// piece lexed before whose state has not changed stays as it is.
void AnalysedText::lexThrough(int k) const
{
    scanAll();
    k = std::min(k, chunkCount() - 1);
    // Pieces after k are left alone, so a question near the top does not pay for the rest of the
    // text.
    while (m_lexedUpTo <= k) {
        const int j = m_lexedUpTo;
        Chunk& c = chunk(j);
        const int state = j == 0 ? TextStartState : chunk(j - 1).endState;
        // After an edit in piece 3, piece 4 is lexed again only if piece 3 now ends in another
        // state than the one piece 4 was lexed from.
        if (!c.lexed || c.states.front() != state) {
            c.states.front() = state;
            lex(j, false);
        }
        ++m_lexedUpTo;
    }
}

// With keepStates only tokens that were let go are made again: states and folds still hold, and
// the names are not told, since nothing changed.
void AnalysedText::lex(int k, bool keepStates) const
{
    Chunk& c = chunk(k);
    const qsizetype start = chunkStart(k);
    const QByteArrayView bytes = c.length > 0 ? m_source->read(start, c.length) : QByteArrayView();
    thread_local std::vector<Token> lineTokens;
    thread_local std::vector<std::uint8_t> styles;
    // Taken off here and added again below, so that a piece lexed twice is not counted twice.
    if (c.hasTokens)
        m_tokenBytes -= c.length;
    c.tokens.clear();
    int state = c.states.front();
    const int lines = int(c.lineStarts.size());
    for (int l = 0; l < lines; ++l) {
        const int from = c.lineStarts[size_t(l)];
        const int to = l + 1 < lines ? c.lineStarts[size_t(l) + 1] : int(c.length);
        lineTokens.clear();
        // Positions and line numbers are passed relative to the piece, so stored tokens stay right
        // when text before it grows or shrinks; tokenOf adds the offsets back.
        const LineResult r = lexTokens(bytes.sliced(from, to - from), from, l, state, lineTokens, styles);
        for (const Token& t : lineTokens)
            c.tokens.push_back({int(t.start), int(t.end), l, t.kind, t.style, t.structure, t.word, t.bracket,
                                t.formatAfter});
        if (!keepStates) {
            c.states[size_t(l)] = state;
            // Fold counts are kept in bytes, so more than 255 on one line is stored as 255.
            c.folds[size_t(l)] = {std::uint8_t(std::min(r.foldCloses, 255)), std::uint8_t(std::min(r.foldOpens, 255)),
                                  std::uint8_t(std::min(r.foldClosesAfter, 255))};
        }
        state = r.endState;
    }
    c.hasTokens = true;
    c.lastUse = ++m_useClock;
    m_tokenBytes += c.length;
    if (!keepStates) {
        c.endState = state;
        c.lexed = true;
        m_names->tokensChanged(k);
        // The bold words a first look finds declared: operators and modes.
        m_names->lookAtDeclarations(k);
    }
    if (m_tokenBytes > m_tokenBudget)
        forgetTokens();
}

// Lets go of the tokens used longest ago, down to three quarters of the budget.
void AnalysedText::forgetTokens() const
{
    std::vector<std::pair<std::uint64_t, int>> kept;
    for (int k = 0; k < chunkCount(); ++k)
        if (chunk(k).hasTokens)
            kept.emplace_back(chunk(k).lastUse, k);
    std::sort(kept.begin(), kept.end());
    for (const auto& [use, k] : kept) {
        // The piece with the newest use is the one just lexed, and the caller is about to read it,
        // so it stays even if it alone is over the budget.
        if (m_tokenBytes <= m_tokenBudget * 3 / 4 || use == m_useClock)
            break;
        Chunk& c = chunk(k);
        // `lexed`, the states and the folds stay, so chunkTokens can make the tokens again without
        // lexing the pieces before.
        c.hasTokens = false;
        std::vector<StoredToken>().swap(c.tokens);
        m_tokenBytes -= c.length;
    }
}

const std::vector<StoredToken>& AnalysedText::chunkTokens(int k) const
{
    // k must be a number taken after scanAll, since scanning can renumber the pieces.
    lexThrough(k);
    Chunk& c = chunk(k);
    if (!c.hasTokens)
        lex(k, true);
    // Marks the piece as newest. The reference holds only until the tokens are changed or let go,
    // which a call for another piece can cause.
    c.lastUse = ++m_useClock;
    return c.tokens;
}

Token AnalysedText::tokenOf(int k, const StoredToken& s) const
{
    Token t;
    const qsizetype base = chunkStart(k);
    t.start = base + s.start;
    t.end = base + s.end;
    t.line = chunkFirstLine(k) + s.line;
    t.kind = s.kind;
    t.style = s.style;
    t.structure = s.structure;
    t.word = s.word;
    t.bracket = s.bracket;
    t.formatAfter = s.formatAfter;
    return t;
}

int AnalysedText::stateAt(int line) const
{
    scanAll();
    line = std::clamp(line, 0, lineCount() - 1);
    const int k = chunkOfLine(line);
    lexThrough(k);
    return chunk(k).states[size_t(line - chunkFirstLine(k))];
}

int AnalysedText::endStateOf(int line) const
{
    scanAll();
    line = std::clamp(line, 0, lineCount() - 1);
    const int k = chunkOfLine(line);
    lexThrough(k);
    const Chunk& c = chunk(k);
    const int l = line - chunkFirstLine(k);
    // A line ends in the state the next one starts with; for the last line of a piece that is the
    // piece's endState.
    return l + 1 < int(c.states.size()) ? c.states[size_t(l) + 1] : c.endState;
}

FoldCounts AnalysedText::foldCounts(int line) const
{
    scanAll();
    line = std::clamp(line, 0, lineCount() - 1);
    const int k = chunkOfLine(line);
    lexThrough(k);
    const LineFold& f = chunk(k).folds[size_t(line - chunkFirstLine(k))];
    return {f.closes, f.opens, f.closesAfter};
}

qsizetype AnalysedText::lexedEnd() const
{
    scanAll();
    // Pieces lexed before from the state they start with now need nothing.
    while (m_lexedUpTo < chunkCount()) {
        // Nothing is lexed here: the mark only moves over pieces whose earlier lexing still fits
        // the state before them.
        const Chunk& c = chunk(m_lexedUpTo);
        const int state = m_lexedUpTo == 0 ? TextStartState : chunk(m_lexedUpTo - 1).endState;
        if (!c.lexed || c.states.front() != state)
            break;
        ++m_lexedUpTo;
    }
    return m_lexedUpTo >= chunkCount() ? size() : chunkStart(m_lexedUpTo);
}

void AnalysedText::lexThroughLine(int line) const
{
    scanAll();
    lexThrough(chunkOfLine(std::clamp(line, 0, lineCount() - 1)));
}

bool AnalysedText::isLexedThrough(int line) const
{
    // Called for its effect: it scans, and moves m_lexedUpTo as far as it can go without lexing.
    lexedEnd();
    line = std::clamp(line, 0, lineCount() - 1);
    return chunkOfLine(line) < m_lexedUpTo;
}

std::vector<Token> AnalysedText::tokens(qsizetype start, qsizetype end) const
{
    scanAll();
    std::vector<Token> out;
    start = std::max<qsizetype>(start, 0);
    end = std::min(end, size());
    if (end <= start && !(start == 0 && end == 0))
        return out;
    for (int k = chunkAt(start); k < chunkCount() && chunkStart(k) < std::max(end, qsizetype(1)); ++k) {
        const qsizetype base = chunkStart(k);
        const std::vector<StoredToken>& tokens = chunkTokens(k);
        // The first that ends after start.
        auto t = std::upper_bound(tokens.begin(), tokens.end(), start - base,
                                  [](qsizetype p, const StoredToken& s) { return p < s.end; });
        // Tokens that overlap the range are given whole: with tokens 0 to 5 and 6 to 9, the range
        // 5 to 7 gives only the second.
        for (; t != tokens.end() && base + t->start < end; ++t)
            out.push_back(tokenOf(k, *t));
    }
    return out;
}

std::vector<Token> AnalysedText::lineTokens(int line) const
{
    const qsizetype start = lineStart(line);
    std::vector<Token> out = tokens(start, std::max(lineStart(line + 1), start + 1));
    out.erase(std::remove_if(out.begin(), out.end(), [line](const Token& t) { return t.line != line; }), out.end());
    return out;
}

void AnalysedText::styles(qsizetype start, qsizetype end, std::uint8_t* out) const
{
    start = std::clamp<qsizetype>(start, 0, size());
    end = std::clamp<qsizetype>(end, start, size());
    // Blanks and line ends have no token, so they must have their style before the tokens are
    // painted over. `out` needs room for the range after it is cut to the text.
    std::memset(out, int(Style::Default), size_t(end - start));
    const QByteArrayView text = bytes(start, end - start);
    for (const Token& t : tokens(start, end)) {
        // A token may reach over either edge of the range; only the part inside is written.
        const qsizetype from = std::max(t.start, start), to = std::min(t.end, end);
        std::memset(out + (from - start), int(t.style), size_t(to - from));
        // The blanks a68g drops inside a name are blanks to the lexer.
        if (t.kind == TokenKind::Identifier)
            for (qsizetype p = from; p < to; ++p)
                if (text[p - start] == ' ' || text[p - start] == '\t')
                    out[p - start] = std::uint8_t(Style::Default);
    }
}

std::vector<Token> AnalysedText::allTokens() const
{
    return tokens(0, size());
}

std::optional<Token> AnalysedText::codeTokenAt(qsizetype position) const
{
    scanAll();
    if (size() == 0)
        return std::nullopt;
    position = std::clamp<qsizetype>(position, 0, size());
    // The last code token starting at or before the position, in its piece
    // or the one before it (a token at a piece's start may end the one before).
    for (int k = chunkAt(position); k >= 0; --k) {
        const qsizetype base = chunkStart(k);
        const std::vector<StoredToken>& tokens = chunkTokens(k);
        auto after = std::upper_bound(tokens.begin(), tokens.end(), position - base,
                                      [](qsizetype p, const StoredToken& s) { return p < s.start; });
        while (after != tokens.begin()) {
            --after;
            // The place right after a token still belongs to it.
            if (after->kind < TokenKind::Format)
                return position <= base + after->end ? std::optional<Token>(tokenOf(k, *after)) : std::nullopt;
            // A comment that touches the position is passed over: with a name at 0 to 1 and a
            // comment at 1 to 5, position 1 gives the name.
            if (base + after->end < position)
                return std::nullopt;  // a comment or format between
        }
        if (base < position && k < chunkAt(position))
            return std::nullopt;
        // Only the position's own piece and the one before it are looked at.
        if (k < chunkAt(position))
            return std::nullopt;
    }
    return std::nullopt;
}

QByteArray AnalysedText::textOf(const Token& token) const
{
    return tokenText(token, bytes(token.start, token.end - token.start));
}

Context AnalysedText::contextAt(qsizetype position, bool afterWord) const
{
    scanAll();
    position = std::clamp<qsizetype>(position, 0, size());
    const int line = lineAt(position);
    const std::vector<Token> tokens = this->tokens(lineStart(line), position);
    // The last token that starts before the position on this line decides; one that starts right
    // at it does not count.
    const Token* t = nullptr;
    for (const Token& k : tokens)
        if (k.line == line && k.start < position)
            t = &k;
    // With nothing before the position, the state the line starts in tells the context.
    if (!t)
        return contextOf(stateAt(line));
    const bool word = t->kind == TokenKind::Identifier || t->kind == TokenKind::Bold;
    // With afterWord, a position in a word or right at its end is code, even where the text after
    // the word is format text again.
    if (afterWord && word && position <= t->end)
        return Context::Code;
    switch (t->kind) {
    case TokenKind::Comment:
        if (position <= t->end)
            return Context::Comment;
        break;
    case TokenKind::Pragmat:
        if (position <= t->end)
            return Context::Pragmat;
        break;
    case TokenKind::String:
        if (position <= t->end)
            return Context::String;
        break;
    case TokenKind::Error:
        if (position <= t->end)
            return Context::Error;
        break;
    case TokenKind::Format:
        // Unlike the cases above, the very end is left open: formatAfter then tells whether the
        // format text goes on.
        if (position < t->end)
            return Context::Format;
        break;
    default:
        break;
    }
    return t->formatAfter ? Context::Format : Context::Code;
}

PairResult AnalysedText::pairsAt(qsizetype caret, const PairOptions& options) const
{
    return matchPairs(*this, caret, options);
}

PairScan AnalysedText::pairScan() const
{
    return scanPairs(*this);
}

bool AnalysedText::readNames(std::optional<std::chrono::nanoseconds> budget, qsizetype upTo) const
{
    return m_names->read(budget, upTo);
}

bool AnalysedText::namesRead() const
{
    return m_names->isRead();
}

qsizetype AnalysedText::namesReadUpTo() const
{
    return m_names->readUpTo();
}

const NameAnalysis& AnalysedText::names() const
{
    // The same object from construction on: rebuild clears it but never replaces it, so the
    // reference holds as long as this text does.
    return *m_names;
}

}  // namespace a68
