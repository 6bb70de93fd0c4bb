// The room a program needs, from a count of its tokens. The figures were
// measured with a68g 3.1.2 and 3.5.9 (`--check`, the smallest --heap and
// `ulimit -s` that still read the program) on generated programs of 5 000
// to 200 000 lines: plain statements, procedures with loops, declarations,
// many statements a line, and comments.
#include "toolchain/a68groom.h"

#include <QString>
#include <array>

namespace {

// The heap the parser took was at most about 1 000 bytes a token (a
// comment costs far less); a quarter more for what was not tried.
constexpr qint64 HeapPerToken = 1280;
constexpr qint64 HeapBase = 4 << 20;
// The stack took at most 72 bytes a token, for one unit of a serial clause
// after another (`SKIP;`, two tokens a unit).
constexpr qint64 StackPerToken = 96;
constexpr qint64 StackBase = 1 << 20;
// A check of the longest programs took about 50 microseconds a token,
// growing faster than the length: four times that.
constexpr std::chrono::microseconds TimePerToken{200};

enum ByteClass : unsigned char { Blank, Word, Operator, Single };

// The characters a68g joins into one operator symbol: "+:=", "/=".
constexpr char OperatorBytes[] = "+-*/=<>:~^&%!?@\\";

constexpr std::array<unsigned char, 256> byteClasses()
{
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        unsigned char k = Single;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v')
            k = Blank;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '.' || c >= 0x80)
            k = Word;
        else
            for (const char* o = OperatorBytes; *o; ++o)
                if (c == static_cast<unsigned char>(*o))
                    k = Operator;
        classes[size_t(c)] = k;
    }
    return classes;
}

constexpr std::array<unsigned char, 256> Classes = byteClasses();

// A token starts where a run of word or operator characters does, and at
// each bracket, comma, semicolon or quote.
qsizetype countTokens(QByteArrayView text)
{
    qsizetype tokens = 0;
    unsigned char previous = Blank;
    for (const char c : text) {
        const unsigned char k = Classes[static_cast<unsigned char>(c)];
        tokens += k != Blank && (k != previous || k == Single);
        previous = k;
    }
    return tokens;
}

}  // namespace

QStringList A68gRoom::arguments() const
{
    if (heapMegabytes == 0)
        return {};
    return {QStringLiteral("--heap=%1M").arg(heapMegabytes)};
}

A68gRoom a68gRoomFor(QByteArrayView text)
{
    A68gRoom room;
    room.tokens = countTokens(text);
    const qint64 heap = HeapBase + HeapPerToken * room.tokens;
    const qint64 megabyte = 1 << 20;
    const qint64 heapMegabytes = (heap + megabyte - 1) / megabyte;
    if (heapMegabytes * 2 > A68gRoom::DefaultHeapMegabytes) {
        const qint64 wanted = heapMegabytes + A68gRoom::DefaultHeapMegabytes;
        room.overLimit = heapMegabytes > A68gRoom::MaxHeapMegabytes;
        room.heapMegabytes = int(qMin<qint64>(wanted, A68gRoom::MaxHeapMegabytes));
    }
    // In whole megabytes, as a limit is set.
    room.stackBytes = (StackBase + StackPerToken * room.tokens + megabyte - 1) / megabyte * megabyte;
    // A program a68g's defaults take is checked within the usual bound.
    if (room.heapMegabytes > 0)
        room.extraTime = std::chrono::duration_cast<std::chrono::milliseconds>(TimePerToken * room.tokens);
    return room;
}
