#include "text/textsearch.h"

#include <QChar>
#include <cstring>
#include <string_view>

namespace {

// Keys of bytes that are not valid UTF-8 lie above the Unicode range, so a
// raw byte only ever equals the same raw byte.
constexpr char32_t RawByteKey = 0x110000;

char32_t caseKey(char32_t c)
{
    if (c >= RawByteKey)
        return c;
    // Upper-casing first keeps the usual rule ('ı' and 'i' both become 'I');
    // folding after it brings together capitals that upper-casing leaves
    // apart from their small letters ('ẞ' and 'ß', the Kelvin sign and 'k').
    return QChar::toCaseFolded(QChar::toUpper(c));
}

// One character of UTF-8 at p (n > 0 bytes available): its code point, or
// RawByteKey + the byte when the byte does not start a valid sequence.
int decode(const uchar* p, qsizetype n, char32_t& c)
{
    const uchar b = p[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    int length;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, c = b & 0x07, min = 0x10000;
    } else {
        c = RawByteKey + b;
        return 1;
    }
    if (n >= length) {
        char32_t v = c;
        int i = 1;
        for (; i < length && (p[i] & 0xC0) == 0x80; ++i)
            v = (v << 6) | (p[i] & 0x3F);
        if (i == length && v >= min && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
            c = v;
            return length;
        }
    }
    c = RawByteKey + b;
    return 1;
}

// What the case mapping does to ASCII, taken once from Qt.
struct AsciiCase {
    std::array<char32_t, 128> key{};
    // Keys that some non-ASCII character shares ('s' with 'ſ', 'i' with 'ı').
    std::array<bool, 128> hasWideMate{};
};

const AsciiCase& asciiCase()
{
    static const AsciiCase table = [] {
        AsciiCase t;
        for (char32_t c = 0; c < 128; ++c)
            t.key[c] = caseKey(c);
        for (char32_t c = 0x80; c < RawByteKey; ++c) {
            if (c == 0xD800)
                c = 0xE000;
            const char32_t k = caseKey(c);
            if (k < 128)
                t.hasWideMate[k] = true;
        }
        return t;
    }();
    return table;
}

constexpr quint64 Ones = 0x0101010101010101ULL;
constexpr quint64 Highs = 0x8080808080808080ULL;

// Non-zero when some byte of x equals b; may flag a byte after a true hit,
// which the caller checks byte by byte anyway.
inline quint64 hasByte(quint64 x, uchar b)
{
    const quint64 v = x ^ (Ones * b);
    return (v - Ones) & ~v & Highs;
}

}  // namespace

SearchPattern::SearchPattern(QByteArrayView findText, CaseSensitivity caseSensitivity)
    : m_text(findText.toByteArray())
{
    if (caseSensitivity == CaseSensitivity::Match || m_text.isEmpty())
        return;
    const AsciiCase& ascii = asciiCase();
    const auto* p = reinterpret_cast<const uchar*>(m_text.constData());
    const qsizetype n = m_text.size();
    for (qsizetype i = 0; i < n;) {
        char32_t c;
        i += decode(p + i, n - i, c);
        const char32_t k = caseKey(c);
        m_keys.push_back(k);
        if (c >= 128 || ascii.hasWideMate[k]) {
            m_exact = false;
        } else {
            for (char32_t other = 0; other < 128; ++other)
                if (other != c && ascii.key[other] == k)
                    m_exact = false;
        }
    }
    if (m_exact)
        return;  // nothing in the find text has another case: bytes decide

    const char32_t first = m_keys.front();
    int spellings = 0;
    if (first < 128) {
        for (char32_t b = 0; b < 128; ++b) {
            if (ascii.key[b] != first)
                continue;
            m_canStart[b] = true;
            (spellings++ == 0 ? m_firstA : m_firstB) = uchar(b);
        }
        if (spellings == 1)
            m_firstB = m_firstA;
    }
    m_firstAscii = spellings > 0 && spellings <= 2;
    m_scanWords = spellings <= 2;
    m_firstWide = first >= 128 || ascii.hasWideMate[first];
    // A second ASCII character narrows the scan a lot where the first one
    // is common ('e', 's'); it only applies when both are plain ASCII.
    if (m_keys.size() >= 2 && m_firstAscii && !m_firstWide) {
        const char32_t second = m_keys[1];
        int seconds = 0;
        for (char32_t b = 0; b < 128 && second < 128 && !ascii.hasWideMate[second]; ++b)
            if (ascii.key[b] == second)
                (seconds++ == 0 ? m_secondA : m_secondB) = uchar(b);
        if (seconds == 1)
            m_secondB = m_secondA;
        m_pairScan = seconds == 1 || seconds == 2;
    }
    if (m_firstWide || spellings > 2)
        for (int b = 128; b < 256; ++b)
            m_canStart[b] = true;
}

std::optional<TextMatch> SearchPattern::findIn(QByteArrayView text, qsizetype from) const
{
    if (m_text.isEmpty() || from < 0 || from >= text.size())
        return std::nullopt;
    if (!m_exact)
        return findIgnoringCase(text, from);
    const std::string_view haystack(text.data(), size_t(text.size()));
    const size_t at = haystack.find(std::string_view(m_text.constData(), size_t(m_text.size())), size_t(from));
    if (at == std::string_view::npos)
        return std::nullopt;
    return TextMatch{qsizetype(at), qsizetype(at) + m_text.size()};
}

// The end of the occurrence that starts at `at`, or -1.
qsizetype SearchPattern::matchAt(const uchar* at, const uchar* end) const
{
    const AsciiCase& ascii = asciiCase();
    const uchar* p = at;
    for (const char32_t k : m_keys) {
        if (p == end)
            return -1;
        if (*p < 128) {
            if (ascii.key[*p] != k)
                return -1;
            ++p;
        } else {
            char32_t c;
            const int length = decode(p, end - p, c);
            if (caseKey(c) != k)
                return -1;
            p += length;
        }
    }
    return p - at;
}

std::optional<TextMatch> SearchPattern::findIgnoringCase(QByteArrayView text, qsizetype from) const
{
    const auto* base = reinterpret_cast<const uchar*>(text.data());
    const uchar* end = base + text.size();
    const uchar* p = base + from;
    const auto tryAt = [&](const uchar* at) -> std::optional<TextMatch> {
        const qsizetype length = matchAt(at, end);
        if (length < 0)
            return std::nullopt;
        return TextMatch{at - base, at - base + length};
    };
    // Most of the text cannot start an occurrence; skip it eight bytes at a
    // time and look closer only where a word holds a possible first byte.
    if (m_pairScan) {
        const uchar a = m_firstA, b = m_firstB, c = m_secondA, d = m_secondB;
        while (end - p >= 9) {
            quint64 x, y;
            std::memcpy(&x, p, 8);
            std::memcpy(&y, p + 1, 8);
            if ((hasByte(x, a) | hasByte(x, b)) & (hasByte(y, c) | hasByte(y, d))) {
                for (int i = 0; i < 8; ++i)
                    if (m_canStart[p[i]])
                        if (auto match = tryAt(p + i))
                            return match;
            }
            p += 8;
        }
    } else if (m_scanWords) {
        const uchar a = m_firstA, b = m_firstB;
        const quint64 wide = m_firstWide ? Highs : 0;
        const bool ascii = m_firstAscii;
        while (end - p >= 8) {
            quint64 x;
            std::memcpy(&x, p, 8);
            const quint64 hits = (ascii ? hasByte(x, a) | hasByte(x, b) : 0) | (x & wide);
            if (hits) {
                for (int i = 0; i < 8; ++i)
                    if (m_canStart[p[i]])
                        if (auto match = tryAt(p + i))
                            return match;
            }
            p += 8;
        }
    }
    for (; p < end; ++p)
        if (m_canStart[*p])
            if (auto match = tryAt(p))
                return match;
    return std::nullopt;
}

std::optional<TextMatch> findText(QByteArrayView text, qsizetype from, QByteArrayView findText,
                                  CaseSensitivity caseSensitivity)
{
    return SearchPattern(findText, caseSensitivity).findIn(text, from);
}
