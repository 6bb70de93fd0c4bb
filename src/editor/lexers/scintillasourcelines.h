// Scintilla's buffer and the line states Algol68Lexer keeps in it, as the
// source lines the keyword-pair matcher reads (text/a68pairs.h).
#pragma once

#include "editor/lexers/scintillacall.h"
#include "text/a68sourcelines.h"

#include <Qsci/qsciscintillabase.h>

class ScintillaSourceLines : public a68::SourceLines {
public:
    // The editor must have Algol68Lexer attached; the lines are read as
    // they are at each call.
    explicit ScintillaSourceLines(const QsciScintillaBase* editor);

    int lineCount() const override;
    qsizetype lineStart(int line) const override;
    int lineAt(qsizetype position) const override;
    QByteArrayView lineText(int line, qsizetype length) const override;
    // Known for the lines Scintilla has styled: those that start at or
    // before its end of styling.
    std::optional<int> stateAt(int line) const override;

private:
    ScintillaCall m_call;
};
