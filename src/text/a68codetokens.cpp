// Runs of one style of the lexer's, made into tokens.
#include "text/a68codetokens.h"

#include "text/a68lexer.h"

#include <cstdint>

namespace a68 {

namespace {

bool kindOf(Style style, CodeTokenKind* kind)
{
    switch (style) {
    case Style::Keyword: *kind = CodeTokenKind::Keyword; return true;
    case Style::Mode: *kind = CodeTokenKind::Mode; return true;
    case Style::PreludeOperator: *kind = CodeTokenKind::PreludeOperator; return true;
    case Style::BoldWord: *kind = CodeTokenKind::BoldWord; return true;
    case Style::Identifier: *kind = CodeTokenKind::Identifier; return true;
    case Style::Number: *kind = CodeTokenKind::Number; return true;
    case Style::String: *kind = CodeTokenKind::String; return true;
    case Style::Format: *kind = CodeTokenKind::Format; return true;
    case Style::Operator: *kind = CodeTokenKind::Operator; return true;
    case Style::Bracket: *kind = CodeTokenKind::Bracket; return true;
    case Style::Error: *kind = CodeTokenKind::Error; return true;
    case Style::Default:
    case Style::Comment:
    case Style::Pragmat: break;
    }
    return false;
}

// Lines end after LF (or CR LF), as a68g's diagnostics count them; the
// editor turns a CR alone into a line end when it loads a text.
bool endsLine(const QByteArray& text, qsizetype i)
{
    return text[i] == '\n';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

std::vector<CodeToken> codeTokens(const QByteArray& text, const std::uint8_t* styles)
{
    std::vector<CodeToken> tokens;
    tokens.reserve(size_t(text.size() / 4));
    const qsizetype n = text.size();
    int line = 1;
    qsizetype i = 0;
    while (i < n) {
        const char c = text[i];
        CodeTokenKind kind;
        if (!kindOf(Style(styles[i]), &kind)) {
            line += endsLine(text, i);
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        const bool single = kind == CodeTokenKind::Bracket || c == ';' || c == ',';
        if (!single)
            while (j < n && styles[j] == styles[i] && text[j] != ';' && text[j] != ',' &&
                   text[j] != '\n' && text[j] != '\r')
                ++j;
        // A name goes on past blanks when the lexer takes its next part for
        // the same tag.
        if (kind == CodeTokenKind::Identifier)
            for (qsizetype k = j; k < n && isBlank(text[k]);) {
                while (k < n && isBlank(text[k]))
                    ++k;
                if (k >= n || Style(styles[k]) != Style::Identifier)
                    break;
                j = k;
                while (j < n && Style(styles[j]) == Style::Identifier && text[j] != '\n' && text[j] != '\r')
                    ++j;
                k = j;
            }
        tokens.push_back({kind, QByteArray::fromRawData(text.constData() + i, j - i), i, j, line});
        for (qsizetype k = i; k < j; ++k)
            line += endsLine(text, k);
        i = j;
    }
    return tokens;
}

}  // namespace a68
