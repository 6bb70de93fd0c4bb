// How a68g shows a place in the source, read back: the echoed source line
// ("%-5d " and the line's text, with blanks for tabs and escapes for bytes
// it cannot print), the further segments of a long line (".1   " ...) and
// the marker lines under them, which put a digit under a diagnostic, a '*'
// where several meet and a '-' under the unit a stop or a frame is at.
// Every reader of a68g's output (the check, a run's report, the monitor)
// recognises these lines here and maps a mark back to the text here, so
// that tabs, long lines and non-ASCII text are counted one way.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace a68gecho {

// "%-5d " before the text of an echoed line and before a marker line.
inline constexpr qsizetype EchoPrefix = 6;
// ".k   " before each further segment of a long echoed line.
inline constexpr qsizetype SegmentPrefix = 5;
// More segments than a68g ever prints (it stops at .9); output that claims
// more is not a68g's.
inline constexpr size_t MaxSegments = 16;
// a68g prints line numbers modulo this.
inline constexpr int LineModulus = 100000;

// "NNNNN text": a line number left-aligned in five places, a blank, the
// text. `number` gets the number as printed.
bool isEchoLine(QByteArrayView line, int* number = nullptr);
// ".k   text", k from 1 to 9.
bool isSegmentLine(QByteArrayView line);
// Six blanks, then marks (hex digits, '*', '-') among blanks, at least one.
bool isMarkerLine(QByteArrayView line);

// The 1-based character column of byte `offset` of `line` (a well-formed
// UTF-8 sequence is one character, each byte of an ill-formed one is one),
// and that offset moved back to its character's first byte.
struct Column {
    int column = 1;
    int byteOffset = 0;
};
Column columnAt(QByteArrayView line, qsizetype offset);

}  // namespace a68gecho

struct A68gEchoSegment {
    QByteArrayView text;
    QByteArrayView marker;  // the whole marker line; empty when none followed
};

// One echoed line, its segments and their markers, as views into the
// output being read (which must outlive it).
struct A68gEcho {
    bool open = false;
    int number = 0;  // as printed, modulo 100000
    bool awaitingMarker = false;
    bool truncated = false;  // a68g printed "..." in place of the rest
    std::vector<A68gEchoSegment> segments;

    A68gEcho() { segments.reserve(a68gecho::MaxSegments); }
    // Starts with an echoed line (isEchoLine).
    void start(QByteArrayView line, int printedNumber);
    // Takes a marker line or a segment that continues the echo; false for
    // any other line, which the echo leaves alone.
    bool take(QByteArrayView line);

    // Where it was found in the text, the first time a place is asked for.
    mutable bool resolved = false;
    mutable bool matched = false;
    mutable int firstLine = 0;  // 0-based physical line the logical line starts on
};

// A mark on the echo's marker lines.
struct A68gMark {
    bool found = false;
    bool exact = false;
    size_t segment = 0;
    qsizetype index = 0;  // within the segment's text
};

// The digit of message `number`, or failing that a '*' (exact only when
// there is one '*': with several it cannot be told which is this one's).
A68gMark findMessageMark(const A68gEcho& echo, unsigned number);
// The '-' under the unit a stop or a frame is at.
A68gMark findUnitMark(const A68gEcho& echo);

// A place in the text.
struct A68gPlace {
    int line = 0;  // 1-based
    int column = 0;
    int byteOffset = 0;
    bool exact = false;
};

// The text a68g read, counted as the editor counts its lines (a final line
// end starts one more, empty line), for finding where an echo's mark is.
class A68gEchoSource {
public:
    explicit A68gEchoSource(const QByteArray& text);

    int lineCount() const { return int(m_starts.size()); }
    // Line i (0-based) without its line end.
    QByteArrayView line(int i) const;

    // Where the mark on the echo points in the text. The printed number is
    // the true one modulo 100000, so the line is found by comparing the
    // echo with the text; a line that matches none keeps its number when
    // the text has it and is the last line otherwise, and a column past a
    // line's end is the place after its last character: these are not
    // exact, nor is a mark that was not found or when `trustColumn` is
    // false.
    A68gPlace place(const A68gEcho& echo, const A68gMark& mark, bool trustColumn) const;
    // For an echo of another file's line (PR read): the place as printed.
    static A68gPlace printedPlace(const A68gEcho& echo, const A68gMark& mark);

private:
    bool joinsNext(int i) const;
    bool isContinuation(int i) const { return i > 0 && joinsNext(i - 1); }
    void resolve(const A68gEcho& echo) const;
    bool renderingMatches(int first, const A68gEcho& echo) const;

    friend class A68gLogicalLine;
    QByteArray m_text;  // shared with the caller's, never copied
    std::vector<qsizetype> m_starts;
};
