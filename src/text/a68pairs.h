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
// and after the caret, and lexes no more than lexAhead bytes of text not
// lexed yet. A partner not found within that is NotFound, which says
// nothing about the text beyond, while Unmatched means the text has no
// partner.
#pragma once

#include "text/a68lexer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <vector>

namespace a68 {

class AnalysedText;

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
    qsizetype lexAhead = 256 * 1024;    // bytes not lexed yet that a match may lex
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
PairResult matchPairs(const AnalysedText& text, qsizetype caret, const PairOptions& options = {});

// What the whole text leaves open, by the same rule as matchPairs: each
// construct never closed with its words up to where it was left (in the
// order of its first word), and each closer that closes nothing.
struct PairScan {
    std::vector<std::vector<ByteRange>> unclosed;
    std::vector<ByteRange> extraClosers;
};
PairScan scanPairs(const AnalysedText& text);

// A construct's word or bracket by the same rule: BEGIN, IF, CASE, the
// loop words (FOR ... DO), CODE, ( [ { and a format's $ open one; END, FI,
// ESAC, OD, EDOC and ) ] } close one; THEN, ELSE, | and the like stand
// in between.
enum class PairPart { None, Opener, Middle, Closer };
PairPart pairPart(Structure s);
// A bold word's or a bracket's part in a construct (Structure::None for
// anything else), as the lexer reads it outside a format.
Structure structureOf(QByteArrayView word);
// The word that closes the construct a word opens or stands in: END for
// BEGIN, OD for FOR and DO, ) for ( and |; empty for none.
QByteArray closingWord(Structure s);

}  // namespace a68
