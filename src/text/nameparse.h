// What the name analysis keeps of a piece of text between two reads: the
// parser's state where the piece starts, and what it found in it. A later
// read starts a piece again from its state, and stops where its state is
// again the one the next piece was read from.
#pragma once

#include "text/a68names.h"

#include <QByteArray>
#include <cstdint>
#include <limits>
#include <vector>

namespace a68 {

// A range's name for as long as it stays open through edits; 0 is the
// whole text's.
using RangeId = std::uint32_t;

// A place counted from a piece's start where there is none: such a place
// may lie before the piece, so -1 will not do.
inline constexpr int NoPlace = std::numeric_limits<int>::min();

enum class Frame : std::uint8_t { Begin, Paren, Square, Brace, If, Case, Loop, Routine };

// A construct open at a place, as the parser follows it.
struct OpenConstruct {
    Frame kind = Frame::Begin;
    int rangeDepth = 0;  // open ranges before this construct
    int keepDepth = 0;   // open ranges a part switch goes back to
    // A declaration list going on after a comma: its declarer.
    bool list = false;
    NameKind listKind = NameKind::Identifier;
    QByteArray listMode;
    // Where the list's declarer (or a loop's counter) is written, or -1; in
    // a ParseState counted from its piece's start (and may lie before it).
    qsizetype listModeStart = -1;
    bool loopBody = false;
    bool inWhile = false;   // a loop's WHILE part, where a loop word opens another loop
    bool afterBar = false;  // a bracket's part after | or |: (a brief choice's)
    friend bool operator==(const OpenConstruct& a, const OpenConstruct& b)
    {
        return a.kind == b.kind && a.rangeDepth == b.rangeDepth && a.keepDepth == b.keepDepth && a.list == b.list &&
               a.listKind == b.listKind && a.listMode == b.listMode && a.loopBody == b.loopBody &&
               a.inWhile == b.inWhile && a.afterBar == b.afterBar && (!a.list || a.listModeStart == b.listModeStart);
    }
};

struct ParseState {
    std::vector<OpenConstruct> frames;
    std::vector<RangeId> openRanges;
    bool unitStart = true;
    qsizetype position = 0;  // of the token reading goes on from, from the piece's start
};

struct RangeEvent {
    int position = 0;  // from the piece's start
    RangeId range : 31;
    RangeId opens : 1;
};

// A declaration as a piece keeps it: its texts (name, mode) as numbers of
// the analysis's strings, a routine's parameters and result as the number
// of one of its routines; places from the piece's start.
struct StoredDeclaration {
    int position = 0;
    int modeAt = 0;  // NoPlace for none
    RangeId range = 0;
    int name = 0;
    int mode = 0;
    int routine = -1;  // parameters as written and result, for a routine's declaration
    int slot = -1;     // where the analysis's index of its name holds it
    NameKind kind = NameKind::Identifier;
};

// What one piece of text gave.
struct PieceNames {
    bool read = false;  // as reading from `start` over the text now gives
    ParseState start;
    std::vector<StoredDeclaration> declarations;
    std::vector<RangeEvent> events;
    // How far past the piece's start reading it looked, in bytes: an edit
    // up to there may change what it gives.
    qsizetype reach = 0;
};

}  // namespace a68
