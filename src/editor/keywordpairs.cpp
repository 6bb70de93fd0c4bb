/*
 * Draws boxes around the words of the construct at the caret, and finds where a jump from there
 * should land. Both start from match(), which asks the editor's analysed text afresh. mark()
 * compares the answer with what it drew last and repaints only on a difference, so m_marked and
 * m_markedIndicator must change together with the indicators on screen. defineIndicators() gives
 * the two indicators their look.
 */
#include "editor/keywordpairs.h"

#include "editor/sourceeditor.h"
#include "text/analysedtext.h"

#include <QColor>
#include <Qsci/qsciscintilla.h>

using Sci = QsciScintillaBase;

void KeywordPairs::defineIndicators()
{
    m_editor.SendScintilla(Sci::SCI_INDICSETSTYLE, MatchedIndicator, Sci::INDIC_BOX);
    m_editor.SendScintilla(Sci::SCI_INDICSETFORE, MatchedIndicator, QColor(0, 0, 160));
    m_editor.SendScintilla(Sci::SCI_INDICSETSTYLE, UnmatchedIndicator, Sci::INDIC_BOX);
    m_editor.SendScintilla(Sci::SCI_INDICSETFORE, UnmatchedIndicator, QColor(200, 0, 0));
}

a68::PairResult KeywordPairs::match() const
{
    return m_editor.analysis().pairsAt(m_editor.caretPosition());
}

void KeywordPairs::mark()
{
    const a68::PairResult result = match();
    int indicator = -1;
    if (result.status == a68::PairStatus::Matched)
        indicator = MatchedIndicator;
    else if (result.status == a68::PairStatus::Unmatched)
        indicator = UnmatchedIndicator;
    const std::vector<a68::ByteRange> none;
    // Refers to one of the two vectors without copying; both are locals of this function, so
    // clear() emptying m_marked leaves the words intact.
    const std::vector<a68::ByteRange>& words = indicator < 0 ? none : result.words;
    if (indicator == m_markedIndicator && words == m_marked)
        return;
    // Must come first: it needs the old m_markedIndicator, and it changes Scintilla's current
    // indicator, which the fill below depends on.
    clear();
    m_editor.SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicator);
    // The message takes a start and a length, so a word from 10 to 15 is sent as 10 and 5.
    for (const a68::ByteRange& w : words)
        m_editor.SendScintilla(Sci::SCI_INDICATORFILLRANGE, long(w.start), long(w.end - w.start));
    m_marked = words;
    m_markedIndicator = indicator;
}

void KeywordPairs::clear()
{
    if (m_markedIndicator >= 0) {
        // The words may have moved with an edit since; an indicator is kept
        // as runs, so clearing all of the text costs no more than a few.
        m_editor.SendScintilla(Sci::SCI_SETINDICATORCURRENT, m_markedIndicator);
        m_editor.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0L, m_editor.SendScintilla(Sci::SCI_GETLENGTH));
    }
    // Forgetting the words makes the next mark() draw them again even if the construct is the
    // same.
    m_marked.clear();
    m_markedIndicator = -1;
}

long KeywordPairs::jumpTarget() const
{
    const a68::PairResult result = match();
    return result.jumpTarget < 0 ? -1 : long(result.jumpTarget);
}
