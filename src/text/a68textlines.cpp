/*
 * Splits a text into lines and runs the lexer over them once, in order, while constructing; the
 * accessors then only read the stored tables. Each line's lexing starts from the state the line
 * before ended in, so the order of the loop matters.
 */
#include "text/a68textlines.h"

#include "text/a68lexer.h"

#include <algorithm>

namespace a68 {

A68TextLines::A68TextLines(QByteArray text) : m_text(std::move(text)), m_styles(size_t(m_text.size()))
{
    const char* s = m_text.constData();
    const qsizetype n = m_text.size();
    m_starts.push_back(0);
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == '\n' || (s[i] == '\r' && (i + 1 == n || s[i + 1] != '\n')))
            m_starts.push_back(i + 1);
    }
    // The closing entry lets lineStart(line + 1) work for the last line too. "a\n" gives 0, 2, 2:
    // two lines, the second empty.
    m_starts.push_back(n);
    int state = TextStartState;
    for (int line = 0; line < lineCount(); ++line) {
        const qsizetype start = lineStart(line);
        const QByteArrayView bytes(s + start, lineStart(line + 1) - start);
        state = lexLine(bytes, state, m_styles.data() + start).endState;
        m_endStates.push_back(state);
    }
}

int A68TextLines::lineAt(qsizetype position) const
{
    // The search leaves out the closing entry, so the text's length falls on the last line.
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    // The last line whose start is at or before the position.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end() - 1, position);
    return int(after - m_starts.begin()) - 1;
}

QByteArrayView A68TextLines::lineText(int line, qsizetype length) const
{
    const qsizetype start = lineStart(line);
    return QByteArrayView(m_text.constData() + start, std::min(length, lineStart(line + 1) - start));
}

std::optional<int> A68TextLines::stateAt(int line) const
{
    return line == 0 ? TextStartState : m_endStates[size_t(line - 1)];
}

}  // namespace a68
