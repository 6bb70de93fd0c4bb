// Keyword pairs, with the Algol 68 highlighter on: the words of the
// construct at the caret (BEGIN ... END, IF ... THEN ... FI, a loop's header
// words with DO ... OD, ( | ), [ ], $ $ ...) get a box, and a word without a
// partner a red one. Ctrl+Shift+B jumps to the construct's next word.
#pragma once

#include "editor/marknumbers.h"
#include "text/a68pairs.h"

class SourceEditor;

class KeywordPairs {
public:
    static constexpr int MatchedIndicator = MarkNumbers::MatchedPair;
    static constexpr int UnmatchedIndicator = MarkNumbers::UnmatchedPair;

    explicit KeywordPairs(SourceEditor& editor) : m_editor(editor) {}

    void defineIndicators();
    // Marks the construct at the caret, as the editor's analysed text
    // pairs its words.
    void mark();
    void clear();
    // Where the construct's next word starts, or -1 when the caret is on
    // no construct with a partner.
    long jumpTarget() const;

private:
    a68::PairResult match() const;

    SourceEditor& m_editor;
    // What is marked now, so that a caret move within the same word, or
    // one that keeps the same construct, repaints nothing.
    std::vector<a68::ByteRange> m_marked;
    int m_markedIndicator = -1;
};
