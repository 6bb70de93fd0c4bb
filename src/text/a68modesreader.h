// Reads a declarer from a run of tokens by its grammar: LONG and SHORT,
// REF, FLEX, bounds in [ ] or ( ), STRUCT, UNION, PROC, a mode word or an
// indicant. Tokens from an analysed text place the STRUCTs they read.
#pragma once

#include "text/a68modes.h"
#include "text/a68tokens.h"

#include <functional>
#include <vector>

namespace a68 {

class ModeReader {
public:
    using TextOf = std::function<QByteArray(const Token&)>;
    // `placed`: the tokens' positions are the text's, and a STRUCT read
    // keeps where its pack is written.
    ModeReader(const std::vector<Token>& tokens, TextOf textOf, IndicantLookup indicants, bool placed = true,
               size_t at = 0)
        : m_tokens(tokens), m_textOf(std::move(textOf)), m_indicants(std::move(indicants)), m_placed(placed), m_at(at)
    {
    }

    // The declarer from the current token on; the reader stands after it.
    ModePtr declarer();
    size_t at() const { return m_at; }

private:
    const Token& token(size_t k) const { return m_tokens[k]; }
    QByteArray text(size_t k) const;
    bool word(const char* w) const;
    bool isOpen(char bracket, size_t at = size_t(-1)) const;
    bool isClose(char bracket) const;
    bool boundsAhead() const;
    int bounds();
    ModePtr skipTo(char close);

    const std::vector<Token>& m_tokens;
    TextOf m_textOf;
    IndicantLookup m_indicants;
    bool m_placed;
    size_t m_at;
};

}  // namespace a68
