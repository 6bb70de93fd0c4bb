// The search over a byte buffer that the find and replace dialogs use: a
// plain substring search over UTF-8 text, exact or ignoring case.
//
// Ignoring case compares character by character: two characters are equal
// when Qt's Unicode upper-case mapping, followed by its case folding, gives
// the same code point for both. Each character maps to exactly one code
// point, so a match always covers as many characters as the find text,
// whatever their byte lengths ('ı' in the text matches 'i', two bytes for
// one). One character never matches two ('ß' does not match "SS").
// Bytes that are not valid UTF-8 are compared as raw bytes, on both sides.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

enum class CaseSensitivity { Ignore, Match };

// [start, end) in bytes of the searched buffer.
struct TextMatch {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const TextMatch& a, const TextMatch& b) { return a.start == b.start && a.end == b.end; }
};

// The find text, prepared once so that a replace all can search many times
// without preparing it again.
class SearchPattern {
public:
    SearchPattern(QByteArrayView findText, CaseSensitivity caseSensitivity);

    bool isEmpty() const { return m_text.isEmpty(); }
    // The most bytes an occurrence can cover, and the most bytes after its
    // start that the search reads to tell whether it is one: the find text
    // as it is, or, ignoring case, a character of up to four bytes for each
    // of its characters.
    qsizetype longestMatch() const { return m_exact ? m_text.size() : 4 * qsizetype(m_keys.size()); }

    // The leftmost occurrence in text[from, end), or nothing. An empty find
    // text has no occurrence; from at or beyond the end finds nothing.
    std::optional<TextMatch> findIn(QByteArrayView text, qsizetype from) const;

private:
    std::optional<TextMatch> findIgnoringCase(QByteArrayView text, qsizetype from) const;
    qsizetype matchAt(const uchar* at, const uchar* end) const;

    QByteArray m_text;
    bool m_exact = true;                 // bytes compared as they are
    std::vector<char32_t> m_keys;        // the find text's characters, case-mapped
    // Which bytes can start an occurrence: the ASCII spellings of the first
    // character (at most two), and any byte >= 0x80 when a non-ASCII
    // character can be the first one.
    std::array<bool, 256> m_canStart{};
    uchar m_firstA = 0;
    uchar m_firstB = 0;
    bool m_firstAscii = false;
    bool m_firstWide = false;
    bool m_scanWords = false;            // the word-at-a-time scan applies
    // The ASCII spellings of the second character, when the scan looks at
    // the first two together.
    uchar m_secondA = 0;
    uchar m_secondB = 0;
    bool m_pairScan = false;
};

// The same search, for a single call.
std::optional<TextMatch> findText(QByteArrayView text, qsizetype from, QByteArrayView findText,
                                  CaseSensitivity caseSensitivity);
