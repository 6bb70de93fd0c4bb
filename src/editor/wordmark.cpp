/*
 * Clears the old highlights, then marks the whole-word, case-exact matches of the word at the
 * caret unless it is empty or the one already marked.
 */
#include "editor/wordmark.h"

#include "editor/marknumbers.h"
#include "editor/sourceeditor.h"

namespace {

constexpr int Indicator = MarkNumbers::WordMark;

}  // namespace

void WordMark::defineIndicator()
{
    m_editor.SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, Indicator, QsciScintillaBase::INDIC_ROUNDBOX);
    m_editor.SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, Indicator, QColor(Qt::darkCyan));
}

void WordMark::toggle()
{
    using Sci = QsciScintillaBase;
    const long length = m_editor.byteLength();
    m_editor.SendScintilla(Sci::SCI_SETINDICATORCURRENT, Indicator);
    m_editor.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0, length);
    const long caret = m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long start = m_editor.SendScintilla(Sci::SCI_WORDSTARTPOSITION, caret, 1);
    const long end = m_editor.SendScintilla(Sci::SCI_WORDENDPOSITION, caret, 1);
    const QByteArray word = m_editor.bytes().sliced(start, end - start).toByteArray();
    // The old marks are already gone, so stopping on the same word turns them off; the cleared
    // word lets the next toggle mark it again.
    if (word.isEmpty() || word == m_word) {
        m_word.clear();
        return;
    }
    m_word = word;
    m_editor.SendScintilla(Sci::SCI_SETSEARCHFLAGS, Sci::SCFIND_MATCHCASE | Sci::SCFIND_WHOLEWORD);
    long from = 0;
    for (;;) {
        // A successful search moves the target onto the match, so both ends are set anew each
        // round.
        m_editor.SendScintilla(Sci::SCI_SETTARGETSTART, from);
        m_editor.SendScintilla(Sci::SCI_SETTARGETEND, length);
        const long found = m_editor.SendScintilla(Sci::SCI_SEARCHINTARGET, word.size(), word.constData());
        if (found < 0)
            break;
        m_editor.SendScintilla(Sci::SCI_INDICATORFILLRANGE, found, word.size());
        // A 3-byte word found at 7 resumes at 10; the word is not empty here, so the loop
        // advances.
        from = found + word.size();
    }
}
