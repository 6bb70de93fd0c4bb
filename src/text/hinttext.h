// The text a68g read, as the hints read it: its lines as a68g counts them
// (by LF), its program tokens (comments and pragmats left out) with their
// texts, the names it declares, what it leaves open, the construct each
// token stands in, and the places and edits a hint gives. Made once for
// all the diagnostics of one report; what only some hints need is read
// when first asked for.
#pragma once

#include "text/analysedtext.h"
#include "text/diagnostichints.h"
#include "text/namecandidates.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QByteArrayView>
#include <optional>
#include <vector>

// How the hints tell tokens apart: the lexer's kinds, bold words by their
// style, brackets and bars together.
enum class TokenClass {
    Keyword, Mode, PreludeOperator, BoldWord, Identifier, Number, String, Format, Operator, Bracket, Error,
};
TokenClass classOf(const a68::Token& t);

// The separator a gap between two units needs where it stands: ; in a
// serial clause, , in a list, none in a loop's header; unknown where the
// construct does not say (a bracket with neither inside, a brief clause).
enum class Separator { Semicolon, Comma, None, Unknown };

class HintText {
public:
    explicit HintText(const QByteArray& source);

    const QByteArray& text() const { return m_source; }
    const a68::AnalysedText& analysed() const { return m_analysed; }
    const QByteArray& eol() const { return m_eol; }

    // The tokens, 0-based; a token's text is an identifier's without its
    // blanks, the empty text outside the range.
    int size() const { return int(m_tokens.size()); }
    const a68::Token& token(int i) const { return m_tokens[size_t(i)]; }
    const QByteArray& textOf(int i) const;
    // A token's bytes as written (blanks inside a name kept).
    QByteArrayView raw(int i) const;
    bool is(int i, a68::TokenKind kind) const;
    bool isText(int i, QByteArrayView text) const { return i >= 0 && i < size() && textOf(i) == text; }
    bool classIs(int i, TokenClass c) const { return i >= 0 && i < size() && classOf(token(i)) == c; }
    bool isOpen(int i, char bracket) const;
    bool isClose(int i, char bracket) const;
    // Two tokens with nothing between them, not even a blank.
    bool adjacent(int i, int j) const;

    int lineCount() const { return m_analysed.lineCount(); }
    // The first byte of a line (0-based); lineCount() gives the text's end.
    qsizetype lineStart(int line) const;
    // The line (0-based) a position is on.
    int lineAt(qsizetype position) const { return m_analysed.lineAt(position); }
    // A line's bytes (0-based line), without its line end.
    QByteArrayView lineBytes(int line) const;
    // A token's line counted from 1, as a68g's diagnostics count lines.
    int lineOf(int i) const { return token(i).line + 1; }
    TextPlace placeAt(qsizetype position) const;
    // The diagnostic's place as a byte position, or -1 when it is not in
    // this text.
    qsizetype positionOf(const A68gDiagnostic& d) const;
    // The token that starts at or covers `position`, or -1.
    int tokenAt(qsizetype position) const;
    // The first and last tokens on a line (1-based), or -1.
    int firstTokenOnLine(int line) const;
    // The first token on a line (1-based) or after it; size() for none.
    int firstTokenFrom(int line) const;
    int lastTokenOnLine(int line) const;
    // The first token on a line (1-based) that is these bytes, blanks
    // inside a name aside, or -1.
    int tokenOnLine(int line, const QByteArray& bytes) const;
    bool firstOnItsLine(int i) const { return i == 0 || token(i - 1).line != token(i).line; }
    bool lastOnItsLine(int i) const { return i + 1 >= size() || token(i + 1).line != token(i).line; }
    // A line's (1-based) leading blanks, and how wide they are (a tab to
    // the next multiple of 8).
    QByteArray indentOf(int line) const;
    int indentWidth(int line) const;

    const NameCandidates& nameCandidates() const;
    const a68::NameAnalysis& names() const;

    // What the text leaves open, by the pair matcher's rule, as tokens.
    struct Pairs {
        std::vector<int> extraClosers;           // closers that close nothing
        std::vector<std::vector<int>> unclosed;  // each construct never closed: its words
    };
    const Pairs& pairScan() const;

    // The construct word (its opener, or the part it has come to: THEN,
    // DO, a bar) token i stands in, innermost, or -1 at the top.
    int enclosing(int i) const;
    // Whether the bracket opened at token `open` holds a ;, a , or a bar
    // at its own level.
    bool holdsAtItsLevel(int open, a68::TokenKind kind) const;
    // The bracket that closes the one opened at i, or -1.
    int matching(int i) const;
    // The separator a gap before token i needs.
    Separator separatorBefore(int i) const;

    // What can end a unit, so that a ; may follow it, and what can start
    // one (or a declaration), so that a ; may come before it.
    bool endsUnit(int i) const;
    bool startsUnit(int i) const;

    // An edit: `removed` bytes at `position` give way to `bytes`.
    HintFix edit(qsizetype position, qsizetype removed, const QByteArray& bytes, const QString& label) const;
    HintFix insertion(qsizetype position, const QByteArray& bytes, const QString& label) const
    {
        return edit(position, 0, bytes, label);
    }

private:
    void scanConstructs() const;

    a68::AnalysedText m_analysed;
    QByteArray m_source;
    std::vector<a68::Token> m_tokens;
    std::vector<QByteArray> m_texts;
    QByteArray m_eol;
    mutable std::optional<NameCandidates> m_names;
    mutable std::optional<Pairs> m_pairs;
    // By token: the construct word it stands in; by bracket: what it holds.
    mutable std::vector<int> m_enclosing;
    mutable std::vector<int> m_matching;
    mutable std::vector<quint8> m_holds;
    mutable bool m_scanned = false;
};

// "line 3"
QString lineWord(int line);
QString quoted(const QString& s);
// A pattern of a68g's messages, compiled once for every report (the
// pattern is known by its address: pass a literal).
const QRegularExpression& messagePattern(const char* pattern);
DiagnosticHint makeHint(HintKind kind, const QString& text);
