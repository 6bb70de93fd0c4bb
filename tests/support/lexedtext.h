// A text in memory as the analysed text lexes it, with every byte's style
// at hand: what the lexer's and the pair matcher's tests compare with.
#pragma once

#include "text/analysedtext.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

class LexedText {
public:
    explicit LexedText(const QByteArray& text) : m_text(text)
    {
        m_styles.resize(size_t(text.size()));
        m_text.styles(0, text.size(), m_styles.data());
    }

    const a68::AnalysedText& analysed() const { return m_text; }
    QByteArray text() const { return m_text.text(); }
    const std::vector<std::uint8_t>& styles() const { return m_styles; }
    int lineCount() const { return m_text.lineCount(); }
    qsizetype lineStart(int line) const { return m_text.lineStart(line); }
    int lineAt(qsizetype position) const { return m_text.lineAt(position); }
    // The line's bytes, its line end included, up to `length` of them.
    QByteArrayView lineText(int line, qsizetype length) const
    {
        const qsizetype start = lineStart(line);
        return m_text.bytes(start, std::min(length, lineStart(line + 1) - start));
    }
    int stateAt(int line) const { return m_text.stateAt(line); }
    int endState(int line) const { return m_text.endStateOf(line); }

private:
    a68::AnalysedText m_text;
    std::vector<std::uint8_t> m_styles;
};
