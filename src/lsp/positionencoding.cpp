/*
 * Converts between bytes of one UTF-8 line and a client's character counts. byteAtCharacter() and
 * charactersBefore() both walk the line from its start through stepAt(), which takes its lengths
 * from utf8SequenceLength(), so the two directions agree on where a character begins. No state is
 * kept between calls, and each call costs time in proportion to the part of the line it walks.
 */
#include "lsp/positionencoding.h"

#include <algorithm>

QString encodingName(PositionEncoding encoding)
{
    return encoding == PositionEncoding::Utf8 ? QStringLiteral("utf-8") : QStringLiteral("utf-16");
}

int utf8SequenceLength(QByteArrayView text, qsizetype at)
{
    // A byte past the end reads as 0, which is no continuation byte, so a sequence cut short gives
    // 0 without reading beyond the text.
    const auto byte = [&](qsizetype i) { return i < text.size() ? uchar(text[i]) : 0; };
    const auto continuation = [&](qsizetype i) { return (byte(i) & 0xC0) == 0x80; };
    const uchar b = byte(at);
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return continuation(at + 1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        const uchar b1 = byte(at + 1);
        if (!continuation(at + 1) || !continuation(at + 2))
            return 0;
        if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0))
            return 0;  // overlong, or a surrogate
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const uchar b1 = byte(at + 1);
        if (!continuation(at + 1) || !continuation(at + 2) || !continuation(at + 3))
            return 0;
        // F0 followed by less than 90 is overlong; F4 followed by 90 or more lies beyond U+10FFFF.
        if ((b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

namespace {

// A character's bytes and its units.
struct Step {
    int bytes = 1;
    int units = 1;
};

Step stepAt(QByteArrayView line, qsizetype at, PositionEncoding encoding)
{
    const int length = utf8SequenceLength(line, at);
    // A malformed byte must still advance the walk: with a step of 0 the callers' loops would not
    // end.
    if (length == 0)
        return {1, 1};
    if (encoding == PositionEncoding::Utf8)
        return {length, length};
    return {length, length == 4 ? 2 : 1};
}

}  // namespace

qsizetype byteAtCharacter(QByteArrayView line, qint64 character, PositionEncoding encoding)
{
    if (character <= 0)
        return 0;
    qsizetype at = 0;
    qint64 units = 0;
    while (at < line.size()) {
        const Step s = stepAt(line, at, encoding);
        // With "a" and then a four-byte character in UTF-16, character 2 falls inside the pair: 1
        // + 2 > 2, so byte 1 is returned.
        if (units + s.units > character)
            return at;
        units += s.units;
        at += s.bytes;
        if (units == character)
            return std::min(at, line.size());
    }
    return line.size();
}

qint64 charactersBefore(QByteArrayView line, qsizetype byte, PositionEncoding encoding)
{
    qsizetype at = 0;
    qint64 units = 0;
    const qsizetype end = std::min(byte, line.size());
    while (at < end) {
        const Step s = stepAt(line, at, encoding);
        if (at + s.bytes > end)
            break;  // `byte` is inside this character
        units += s.units;
        at += s.bytes;
    }
    return units;
}
