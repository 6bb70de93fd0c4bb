/*
 * Finds the opener in two steps: it reads the tokens at the start of the caret's line to see that
 * a closer comes first and ends at the caret, and only then asks the text's pairing for the words
 * of that closer's construct.
 */
#include "text/a68leadingcloser.h"

#include "text/a68pairs.h"
#include "text/analysedtext.h"

#include <algorithm>
#include <vector>

namespace a68 {

namespace {

bool outdents(Structure token)
{
    switch (token) {
    case Structure::End:
    case Structure::Fi:
    case Structure::Else:
    case Structure::Elif:
    case Structure::Esac:
    case Structure::Out:
    case Structure::Ouse:
    case Structure::Od:
    case Structure::CloseParen:
    case Structure::CloseBracket:
    case Structure::CloseBrace:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::optional<qsizetype> openerOfLeadingCloser(const AnalysedText& text, qsizetype caret)
{
    const int line = text.lineAt(caret);
    const qsizetype lineStart = text.lineStart(line);
    // Words and brackets are short: a closer ends near the line's start;
    // and a line far past what is lexed is not lexed for it.
    if (caret - lineStart > 4 * 1024 || text.lineStart(line + 1) > text.lexedEnd() + PairOptions().lexAhead)
        return std::nullopt;
    // One byte past the caret is read too, so with the caret after FI in FILE the token runs on,
    // its end is not the caret and nothing is returned.
    const std::vector<Token> tokens = text.tokens(lineStart, caret + 1);
    const auto first = std::find_if(tokens.begin(), tokens.end(), [line](const Token& t) { return t.line == line; });
    if (first == tokens.end() || !outdents(first->structure) || first->end != caret)
        return std::nullopt;
    for (const char c : text.bytes(lineStart, first->start - lineStart))
        if (c != ' ' && c != '\t')
            return std::nullopt;
    const PairResult pairs = text.pairsAt(first->start);
    // A closer that is itself the first word of its construct has no opener before it to align
    // with.
    if ((pairs.status != PairStatus::Matched && pairs.status != PairStatus::Unmatched) || pairs.words.empty()
        || pairs.words.front() == pairs.caretWord)
        return std::nullopt;
    return pairs.words.front().start;
}

}  // namespace a68
