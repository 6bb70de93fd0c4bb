// One Algol 68 text as every feature reads it: its lines, the lexing
// core's states and tokens, the pairs of construct words, and the
// program's names and ranges. It is kept up to date through edits: an edit
// marks the piece of text it touches, and a question asked later reads
// that piece again (and the pieces after it only while what they start
// with has changed), so that the work after an edit grows with what the
// edit touched, not with the text.
//
// The text is held here (a text given as bytes, edited with edit()), or
// read from another holder (a TextSource, such as the editor's buffer),
// which tells each edit with edited().
//
// Lines end after LF, CR LF or a CR alone (LineBreaks::Any, as in the
// editor), or after LF only (LineBreaks::LineFeed, as a68g counts them); a
// text ending in a line end has an empty last line.
#pragma once

#include "text/a68lexer.h"
#include "text/a68names.h"
#include "text/a68pairs.h"
#include "text/a68tokens.h"
#include "text/textsource.h"

#include <QByteArray>
#include <QList>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace a68 {

struct Chunk;
class NameAnalysis;

enum class LineBreaks { Any, LineFeed };

// The fold regions a line closes and opens, as LineResult counts them.
struct FoldCounts {
    int closes = 0;
    int opens = 0;
    int closesAfter = 0;
};

class AnalysedText {
public:
    // A text of its own.
    explicit AnalysedText(QByteArray text = {}, LineBreaks breaks = LineBreaks::Any);
    // The text of `source`, which outlives this.
    explicit AnalysedText(const TextSource& source, LineBreaks breaks = LineBreaks::Any);
    ~AnalysedText();
    AnalysedText(const AnalysedText&) = delete;
    AnalysedText& operator=(const AnalysedText&) = delete;

    // A new text of its own; nothing of the old one is kept.
    void setText(QByteArray text);
    // The source holds a new text.
    void reset();
    // An edit of a text of its own: `removed` bytes at `position` give way
    // to `inserted`.
    void edit(qsizetype position, qsizetype removed, QByteArrayView inserted);
    // An edit of the source's text, told before or after it is made but
    // before any question about the text after it: nothing is read here.
    void edited(qsizetype position, qsizetype removed, qsizetype inserted);
    // Counts every edit and new text.
    std::uint64_t revision() const { return m_revision; }

    qsizetype size() const;
    // Bytes of the text, without a copy where the source can: valid until
    // the next question or edit.
    QByteArrayView bytes(qsizetype start, qsizetype length) const;
    QByteArray text() const;

    int lineCount() const;
    // Where a line starts; lineCount() gives the text's length.
    qsizetype lineStart(int line) const;
    // The line a position is on; the text's length is on the last line.
    int lineAt(qsizetype position) const;
    // Where a line's text ends, before its line end.
    qsizetype lineEnd(int line) const;
    // A line's text without its line end.
    QByteArrayView lineText(int line) const;

    // The lexer's state at a line's start, and at its end; lexes the lines
    // before it that are not lexed yet.
    int stateAt(int line) const;
    int endStateOf(int line) const;
    FoldCounts foldCounts(int line) const;
    // Whether lines up to and including `line` are lexed already, so that
    // asking about them reads nothing before them.
    bool isLexedThrough(int line) const;

    // The tokens that end after `start` and start before `end`, in order.
    std::vector<Token> tokens(qsizetype start, qsizetype end) const;
    std::vector<Token> lineTokens(int line) const;
    // The lexer's style of each byte of [start, end), from the tokens: what
    // lexing those lines gives (a highlighter paints them).
    void styles(qsizetype start, qsizetype end, std::uint8_t* out) const;
    // Every token of the text.
    std::vector<Token> allTokens() const;
    // The program text's token holding a position or ending right at it
    // (the one holding it wins); none in a comment, string's gap or blank.
    std::optional<Token> codeTokenAt(qsizetype position) const;
    QByteArray textOf(const Token& token) const;
    // What a position is inside of: program text, a comment, a string, a
    // pragmat or a format text. With `afterWord`, a position right after a
    // word (an identifier or a bold word) counts as program text even in
    // the code of a format's item.
    Context contextAt(qsizetype position, bool afterWord = false) const;

    // The construct of the word or bracket at the caret (see a68pairs.h).
    PairResult pairsAt(qsizetype caret, const PairOptions& options = {}) const;
    // The whole text's constructs left open and closers that close none.
    PairScan pairScan() const;

    // The names. readNames reads them to the text's end, or as far as a
    // budget lets it (or, with upTo, no further than the piece holding
    // that place), and says whether they are read to the end; the
    // questions of names() read nothing and answer from what is read, so
    // that a feature with a budget keeps to it.
    bool readNames(std::optional<std::chrono::nanoseconds> budget = std::nullopt, qsizetype upTo = -1) const;
    bool namesRead() const;
    // How much of the text the names are read up to, in bytes.
    qsizetype namesReadUpTo() const;
    const NameAnalysis& names() const;

    // How far the text is lexed without more work: the start of the first
    // piece not lexed from the right state.
    qsizetype lexedEnd() const;
    // Lexes the lines up to and including `line` (and no more than the
    // pieces they are in).
    void lexThroughLine(int line) const;

    // The tokens kept for at most about this many bytes of text; the
    // others are lexed again when asked for.
    void setTokenBudget(qsizetype bytes) { m_tokenBudget = bytes; }
    // The pieces a text is cut into and read again by, in bytes (whole
    // lines each); tests make them small. Reads the text again.
    void setPieceBytes(qsizetype bytes);

private:
    friend class NameAnalysis;
    friend class TokenReader;

    void init();
    void rebuild();
    int chunkCount() const { return int(m_chunks.size()); }
    Chunk& chunk(int k) const { return *m_chunks[size_t(k)]; }
    // Where a piece starts; needs the lengths before it.
    qsizetype chunkStart(int k) const;
    int chunkFirstLine(int k) const;
    // The piece holding a position (the last for the text's end).
    int chunkAt(qsizetype position) const;
    int chunkOfLine(int line) const;
    void scanAll() const;
    void scan(int k) const;
    void splitLines(Chunk& c, qsizetype start, bool last) const;
    void mergeWithNext(int k) const;
    void markChanged(int k, bool renumbered) const;
    void split(int k) const;
    // Lexes what is not lexed up to and including piece k.
    void lexThrough(int k) const;
    void lex(int k, bool keepStates) const;
    // The piece's tokens, lexed again if they were let go.
    const std::vector<struct StoredToken>& chunkTokens(int k) const;
    void forgetTokens() const;
    Token tokenOf(int k, const StoredToken& t) const;
    void dropChunk(int k) const;

    std::unique_ptr<ByteText> m_own;
    const TextSource* m_source = nullptr;
    LineBreaks m_breaks = LineBreaks::Any;
    std::uint64_t m_revision = 0;
    qsizetype m_tokenBudget = 8 * 1024 * 1024;
    qsizetype m_pieceBytes = 4096;

    mutable std::vector<std::unique_ptr<Chunk>> m_chunks;
    // Starts and first lines of the pieces, right up to m_known (and the
    // first lines to m_linesKnown, which needs the pieces scanned).
    mutable std::vector<qsizetype> m_starts;
    mutable std::vector<int> m_firstLines;
    mutable int m_known = 0;
    mutable int m_linesKnown = 0;
    mutable int m_unscanned = 0;      // pieces whose lines are not read since an edit
    mutable int m_lexedUpTo = 0;      // pieces before it are lexed from the right states
    mutable qsizetype m_tokenBytes = 0;  // bytes of text whose tokens are kept
    mutable std::uint64_t m_useClock = 0;
    std::unique_ptr<NameAnalysis> m_names;
};

}  // namespace a68
