// The text search: from every place a search can start, SearchPattern finds
// what a plain scan over every byte position finds. The scan decodes
// characters through QString rather than the search's own decoder and
// tries every position, so the word-at-a-time skipping, the first-byte
// tables and the shortcut to byte comparison must all agree with it.
//
// Input: byte 0 flags (bit 0: case sensitive; bits 1-3: plant a copy of
// the find text in the text, with ASCII case toggled, upper-cased or
// lower-cased by Qt; bits 4-7: where), byte 1 the find text's length, then
// the find text, then the text.
#include "text/textsearch.h"
#include "fuzzcheck.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

namespace {

// One character as the search should see it: a code point, or a byte that
// starts no valid UTF-8 sequence (kept apart from every code point).
struct Char {
    bool raw = false;
    char32_t value = 0;
    int length = 1;
};

// Decodes at p without any UTF-8 rules of our own: a sequence is a
// character when Qt reads it as exactly one code point and writes that
// code point back as the same bytes (which rules out overlong forms,
// surrogates, truncated and over-range sequences).
Char decodeAt(const QByteArray& bytes, qsizetype p)
{
    const uchar b = uchar(bytes[p]);
    if (b < 0x80)
        return {false, b, 1};
    for (int length = 2; length <= 4 && p + length <= bytes.size(); ++length) {
        const QByteArray piece = bytes.mid(p, length);
        const QString s = QString::fromUtf8(piece);
        const QList<uint> points = s.toUcs4();
        if (points.size() == 1 && s.toUtf8() == piece)
            return {false, char32_t(points[0]), length};
    }
    return {true, b, 1};
}

// The documented rule: upper case, then case folding, one code point each.
char32_t keyOf(const Char& c)
{
    return c.raw ? c.value : QChar::toCaseFolded(QChar::toUpper(c.value));
}

struct Key {
    bool raw;
    char32_t value;
    bool operator==(const Key& o) const { return raw == o.raw && value == o.value; }
};

std::vector<Key> keysOf(const QByteArray& bytes)
{
    std::vector<Key> keys;
    for (qsizetype p = 0; p < bytes.size();) {
        const Char c = decodeAt(bytes, p);
        keys.push_back({c.raw, keyOf(c)});
        p += c.length;
    }
    return keys;
}

// For every byte position of text, the end of the occurrence starting
// there, or -1.
std::vector<qsizetype> referenceEnds(const QByteArray& find, const QByteArray& text, CaseSensitivity cs)
{
    const qsizetype n = text.size();
    std::vector<qsizetype> ends(size_t(n), -1);
    if (find.isEmpty())
        return ends;
    if (cs == CaseSensitivity::Match) {
        for (qsizetype i = 0; i + find.size() <= n; ++i) {
            qsizetype k = 0;
            while (k < find.size() && text[i + k] == find[k])
                ++k;
            if (k == find.size())
                ends[size_t(i)] = i + k;
        }
        return ends;
    }
    const std::vector<Key> want = keysOf(find);
    std::vector<Char> at(static_cast<size_t>(n));
    std::vector<Key> keyAt(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        at[size_t(i)] = decodeAt(text, i);
        keyAt[size_t(i)] = {at[size_t(i)].raw, keyOf(at[size_t(i)])};
    }
    for (qsizetype i = 0; i < n; ++i) {
        qsizetype p = i;
        size_t k = 0;
        while (k < want.size() && p < n && keyAt[size_t(p)] == want[k]) {
            p += at[size_t(p)].length;
            ++k;
        }
        if (k == want.size())
            ends[size_t(i)] = p;
    }
    return ends;
}

// Ignoring case over ASCII alone is the C locale's lower-casing.
std::vector<qsizetype> asciiEnds(const QByteArray& find, const QByteArray& text)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    std::vector<qsizetype> ends(size_t(text.size()), -1);
    for (qsizetype i = 0; !find.isEmpty() && i + find.size() <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < find.size() && lower(text[i + k]) == lower(find[k]))
            ++k;
        if (k == find.size())
            ends[size_t(i)] = i + k;
    }
    return ends;
}

std::optional<TextMatch> firstFrom(const std::vector<qsizetype>& ends, qsizetype from)
{
    for (qsizetype i = from; i < qsizetype(ends.size()); ++i)
        if (ends[size_t(i)] >= 0)
            return TextMatch{i, ends[size_t(i)]};
    return std::nullopt;
}

bool isAscii(const QByteArray& b)
{
    for (const char c : b)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

QByteArray toggledAscii(QByteArray b)
{
    for (qsizetype i = 0; i < b.size(); i += 2) {
        const char c = b[i];
        if (c >= 'a' && c <= 'z')
            b[i] = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            b[i] = char(c - 'A' + 'a');
    }
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    const CaseSensitivity cs = (flags & 1) ? CaseSensitivity::Match : CaseSensitivity::Ignore;
    const size_t findLength = qMin<size_t>(data[1], size - 2);
    const QByteArray find(reinterpret_cast<const char*>(data + 2), qsizetype(findLength));
    QByteArray text(reinterpret_cast<const char*>(data + 2 + findLength), qsizetype(size - 2 - findLength));

    QByteArray planted;
    switch ((flags >> 1) & 7) {
    case 1: planted = toggledAscii(find); break;
    case 2: planted = QString::fromUtf8(find).toUpper().toUtf8(); break;
    case 3: planted = QString::fromUtf8(find).toLower().toUtf8(); break;
    case 4: planted = find; break;
    default: break;
    }
    if (!planted.isEmpty())
        text.insert(qsizetype(flags >> 4) * (text.size() + 1) / 16, planted);

    const SearchPattern pattern(find, cs);
    FUZZ_CHECK(pattern.isEmpty() == find.isEmpty());
    const std::vector<qsizetype> ends = referenceEnds(find, text, cs);
    const bool ascii = cs == CaseSensitivity::Ignore && isAscii(find) && isAscii(text);
    const std::vector<qsizetype> plainEnds = ascii ? asciiEnds(find, text) : std::vector<qsizetype>();
    const qsizetype findChars = qsizetype(keysOf(find).size());

    // Every occurrence's start is reached, and every miss in between is
    // checked by the step that jumps over it.
    qsizetype from = 0;
    for (;;) {
        const std::optional<TextMatch> got = pattern.findIn(text, from);
        FUZZ_CHECK(got == firstFrom(ends, from));
        FUZZ_CHECK(findText(text, from, find, cs) == got);
        if (ascii)
            FUZZ_CHECK(got == firstFrom(plainEnds, from));
        if (!got)
            break;
        FUZZ_CHECK(got->start >= from && got->start < got->end && got->end <= text.size());
        if (cs == CaseSensitivity::Match) {
            FUZZ_CHECK(got->end - got->start == find.size());
        } else {
            // One character never matches two, nor two one.
            FUZZ_CHECK(qsizetype(keysOf(text.mid(got->start, got->end - got->start)).size()) == findChars);
        }
        FUZZ_CHECK(pattern.findIn(text, got->start) == got);
        from = got->start + 1;
    }
    FUZZ_CHECK(!pattern.findIn(text, text.size()));
    FUZZ_CHECK(!pattern.findIn(text, text.size() + 1));
    return 0;
}
