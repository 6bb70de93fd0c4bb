// An Algol 68 text held in memory and lexed once from the top: the source
// lines for the pair matcher in tests and tools, and the reference that
// styling in the editor is compared with.
//
// Lines end after LF, after a CR not followed by LF, and after CR LF, as in
// Scintilla; a text ending in a line end has an empty last line.
#pragma once

#include "text/a68sourcelines.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace a68 {

class A68TextLines : public SourceLines {
public:
    explicit A68TextLines(QByteArray text);

    const QByteArray& text() const { return m_text; }
    // One style per byte, from lexing every line from the top.
    const std::vector<std::uint8_t>& styles() const { return m_styles; }
    // The lexer state at the end of each line.
    int endState(int line) const { return m_endStates[size_t(line)]; }

    int lineCount() const override { return int(m_starts.size()) - 1; }
    qsizetype lineStart(int line) const override { return m_starts[size_t(line)]; }
    int lineAt(qsizetype position) const override;
    QByteArrayView lineText(int line, qsizetype length) const override;
    std::optional<int> stateAt(int line) const override;

private:
    QByteArray m_text;
    std::vector<qsizetype> m_starts;  // each line's start, then the text's length
    std::vector<int> m_endStates;
    std::vector<std::uint8_t> m_styles;
};

}  // namespace a68
