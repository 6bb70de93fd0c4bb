#include "text/a68leadingcloser.h"

#include "text/a68lexer.h"
#include "text/a68pairs.h"

#include <cstdint>
#include <vector>

namespace a68 {

namespace {

bool outdents(Token token)
{
    switch (token) {
    case Token::End:
    case Token::Fi:
    case Token::Else:
    case Token::Elif:
    case Token::Esac:
    case Token::Out:
    case Token::Ouse:
    case Token::Od:
    case Token::CloseParen:
    case Token::CloseBracket:
    case Token::CloseBrace:
        return true;
    default:
        return false;
    }
}

// The line's first structural token only; the rest of the line is lexed
// but not kept.
class FirstToken : public TokenSink {
public:
    Token kind = Token::None;
    int start = 0;
    int end = 0;
    void token(Token t, int s, int e) override
    {
        if (kind != Token::None)
            return;
        kind = t;
        start = s;
        end = e;
    }
};

// Enough of the line past the caret to see whether a capital run goes on.
constexpr qsizetype Lookahead = 64;

}  // namespace

std::optional<qsizetype> openerOfLeadingCloser(const SourceLines& lines, qsizetype caret)
{
    if (lines.lineCount() <= 0)
        return std::nullopt;
    const int line = lines.lineAt(caret);
    const std::optional<int> state = lines.stateAt(line);
    const qsizetype lineStart = lines.lineStart(line);
    const qsizetype column = caret - lineStart;
    // Words and brackets are short: a closer ends near the line's start.
    if (!state || column > 4 * 1024)
        return std::nullopt;
    const QByteArrayView text = lines.lineText(line, column + Lookahead);
    std::vector<std::uint8_t> styles(size_t(text.size()));
    FirstToken first;
    lexLine(text, *state, styles.data(), &first);
    if (!outdents(first.kind) || first.end != column)
        return std::nullopt;
    for (int i = 0; i < first.start; ++i)
        if (text[i] != ' ' && text[i] != '\t')
            return std::nullopt;
    const PairResult pairs = matchPairs(lines, lineStart + first.start);
    if ((pairs.status != PairStatus::Matched && pairs.status != PairStatus::Unmatched) || pairs.words.empty()
        || pairs.words.front() == pairs.caretWord)
        return std::nullopt;
    return pairs.words.front().start;
}

}  // namespace a68
