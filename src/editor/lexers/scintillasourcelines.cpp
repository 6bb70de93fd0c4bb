/*
 * Answers questions about lines straight from Scintilla's buffer through direct calls, with no
 * copy of the text. Line starts are the base for the rest: the length of a line is the distance
 * between two of them, and a line's state counts as known once styling has reached its start. Each
 * answer holds for the buffer as it is at that moment.
 */
#include "editor/lexers/scintillasourcelines.h"

#include "text/a68lexer.h"

#include <algorithm>

ScintillaSourceLines::ScintillaSourceLines(const QsciScintillaBase* editor) : m_call(editor) {}

int ScintillaSourceLines::lineCount() const
{
    return int(m_call(QsciScintillaBase::SCI_GETLINECOUNT));
}

qsizetype ScintillaSourceLines::lineStart(int line) const
{
    // Lines past the end start at the text's length, so lineStart(line + 1) also bounds the last
    // line.
    if (line >= lineCount())
        return m_call(QsciScintillaBase::SCI_GETLENGTH);
    return m_call(QsciScintillaBase::SCI_POSITIONFROMLINE, uintptr_t(line));
}

int ScintillaSourceLines::lineAt(qsizetype position) const
{
    // Without the lower bound, a negative position would turn into a huge unsigned one.
    return int(m_call(QsciScintillaBase::SCI_LINEFROMPOSITION, uintptr_t(std::max<qsizetype>(position, 0))));
}

QByteArrayView ScintillaSourceLines::lineText(int line, qsizetype length) const
{
    const qsizetype start = lineStart(line);
    // The length asked for is only an upper limit: 100 bytes of a 12-byte line, its line end
    // included, give 12, and a negative length gives an empty view.
    length = std::clamp<qsizetype>(length, 0, lineStart(line + 1) - start);
    if (length == 0)
        return {};
    // Moves Scintilla's gap only when it lies inside the line.
    const auto* text = reinterpret_cast<const char*>(
        m_call(QsciScintillaBase::SCI_GETRANGEPOINTER, uintptr_t(start), intptr_t(length)));
    // The view points into Scintilla's own memory, so use it before the text is changed or the gap
    // moves.
    return QByteArrayView(text, length);
}

std::optional<int> ScintillaSourceLines::stateAt(int line) const
{
    if (line <= 0)
        return a68::TextStartState;
    if (lineStart(line) > m_call(QsciScintillaBase::SCI_GETENDSTYLED))
        return std::nullopt;
    // The state a line starts in is the end state stored on the line before it.
    return int(m_call(QsciScintillaBase::SCI_GETLINESTATE, uintptr_t(line - 1)));
}
