// Keyword-pair matching for Algol 68: given the caret, the construct that
// the word or bracket at the caret belongs to, with every word of it.
//
// Constructs: BEGIN END; IF THEN ELIF ELSE FI; CASE IN OUSE OUT ESAC; a loop
// from its first header word (FOR FROM BY TO DOWNTO WHILE, or DO alone)
// through its later header words, DO and UNTIL to OD; ( with the bars | and
// |: at its own level, to ); [ ]; { }; $ $ around a format text; CODE EDOC.
// Nothing inside comments, pragmats or strings counts, nor keywords inside
// format texts (brackets there still pair), nor the TO of GO TO; PAR is no
// bracket of its own.
//
// A closer or a middle word pairs with the nearest open construct of its
// kind; constructs opened inside it and never closed are passed over (their
// openers stay unmatched). A closer of another kind that closes something
// around the construct leaves the construct unmatched (IF ... END after
// BEGIN); one that closes nothing at all is skipped.
//
// The scan is bounded: it reads no further than maxDistance bytes before
// and after the caret. A partner not found within that is NotFound, which
// says nothing about the text beyond, while Unmatched means the text has
// no partner.
#pragma once

#include "text/a68sourcelines.h"

#include <QtGlobal>
#include <vector>

namespace a68 {

struct ByteRange {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const ByteRange& a, const ByteRange& b) { return a.start == b.start && a.end == b.end; }
    friend bool operator!=(const ByteRange& a, const ByteRange& b) { return !(a == b); }
};

enum class PairStatus {
    NoWord,     // no construct word or bracket at the caret
    Matched,    // words holds the whole construct
    Unmatched,  // words holds the one word that has no partner
    NotFound,   // the partner is not within the distance looked at
};

struct PairOptions {
    qsizetype maxDistance = 64 * 1024;  // bytes before and after the caret
};

struct PairResult {
    PairStatus status = PairStatus::NoWord;
    ByteRange caretWord;           // the word or bracket at the caret, unless NoWord
    std::vector<ByteRange> words;  // in text order
    // Where a jump to the partner (Ctrl+Shift+B) takes the caret, or -1:
    // from the opener to the start of the closer, from the closer to the
    // start of the opener, from a word in between to the start of the next
    // word of the construct (the closer after the last one). Only a
    // Matched construct has one.
    qsizetype jumpTarget = -1;
};

// The construct of the word or bracket that the caret is on or right after
// (the one it is on wins). `caret` is a byte position in the text.
PairResult matchPairs(const SourceLines& lines, qsizetype caret, const PairOptions& options = {});

}  // namespace a68
