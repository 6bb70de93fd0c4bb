// What the keyword-pair matcher reads: a text by lines, each with the lexer
// state at its start. The editor gives it Scintilla's buffer and line
// states; tests give it an in-memory text (A68TextLines).
#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace a68 {

class SourceLines {
public:
    virtual ~SourceLines() = default;

    virtual int lineCount() const = 0;
    // The byte position of a line's first byte; line == lineCount() gives
    // the text's length.
    virtual qsizetype lineStart(int line) const = 0;
    // The line a byte position is on; the length of the text is on the last.
    virtual int lineAt(qsizetype position) const = 0;
    // The line's bytes from its start up to `length` bytes (its line end
    // included when it fits); valid until the next call.
    virtual QByteArrayView lineText(int line, qsizetype length) const = 0;
    // The lexer state at the start of the line, or nothing when it is not
    // known yet (Scintilla has not styled up to there).
    virtual std::optional<int> stateAt(int line) const = 0;
};

}  // namespace a68
