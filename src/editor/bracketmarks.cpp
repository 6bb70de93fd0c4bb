/*
 * Finds the bracket or quote beside the caret and its partner, and has Scintilla draw both in its
 * brace style. Marking and jumping each try the character after the caret first, then the one
 * before it, and keep no state between calls. Scintilla pairs the brackets; quotes are paired here
 * by counting.
 */
#include "editor/bracketmarks.h"

#include <QColor>
#include <Qsci/qsciscintilla.h>

namespace {

using Sci = QsciScintillaBase;

bool isBracket(char c)
{
    return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}';
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

char charAt(QsciScintilla& editor, long pos)
{
    return char(editor.SendScintilla(Sci::SCI_GETCHARAT, pos));
}

// Quotes pair up within their line, counted from its start.
long quotePartner(QsciScintilla& editor, long at, char quote)
{
    const long line = editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, at);
    const long lineStart = editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long lineEnd = editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    int before = 0;
    for (long p = lineStart; p < at; ++p)
        before += charAt(editor, p) == quote;
    // An even count means this quote opens, an odd one that it closes. In "a" "b", with quotes at
    // 0, 2, 4 and 6, the one at 4 has two before it and finds 6; the one at 2 has one and finds 0.
    if (before % 2 == 0) {
        for (long p = at + 1; p < lineEnd; ++p)
            if (charAt(editor, p) == quote)
                return p;
    } else {
        for (long p = at - 1; p >= lineStart; --p)
            if (charAt(editor, p) == quote)
                return p;
    }
    return -1;
}

}  // namespace

void styleBracketMarks(QsciScintilla& editor, const char* fontFamily, int points, bool bold)
{
    editor.SendScintilla(Sci::SCI_STYLESETFONT, Sci::STYLE_BRACELIGHT, fontFamily);
    editor.SendScintilla(Sci::SCI_STYLESETSIZE, Sci::STYLE_BRACELIGHT, points);
    editor.SendScintilla(Sci::SCI_STYLESETBOLD, Sci::STYLE_BRACELIGHT, long(bold));
    editor.SendScintilla(Sci::SCI_STYLESETFORE, Sci::STYLE_BRACELIGHT, QColor(Qt::black));
    editor.SendScintilla(Sci::SCI_STYLESETBACK, Sci::STYLE_BRACELIGHT, QColor(Qt::white));
}

void markBrackets(QsciScintilla& editor)
{
    const long caret = editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    for (long at : {caret, caret - 1}) {
        if (at < 0 || at >= length)
            continue;
        const char c = charAt(editor, at);
        if (!isBracket(c) && !isQuote(c))
            continue;
        const long partner = isBracket(c) ? editor.SendScintilla(Sci::SCI_BRACEMATCH, static_cast<unsigned long>(at), 0L)
                                          : quotePartner(editor, at, c);
        // The first bracket or quote found decides: without a partner it clears the mark, and the
        // other side of the caret is not tried.
        if (partner >= 0)
            editor.SendScintilla(Sci::SCI_BRACEHIGHLIGHT, at, partner);
        else
            editor.SendScintilla(Sci::SCI_BRACEHIGHLIGHT, -1, -1);
        return;
    }
    editor.SendScintilla(Sci::SCI_BRACEHIGHLIGHT, -1, -1);
}

long matchingBracket(QsciScintilla& editor)
{
    const long caret = editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    for (long at : {caret, caret - 1}) {
        // Quotes are passed over, so a bracket before the caret counts even when a quote follows
        // it.
        if (at < 0 || at >= length || !isBracket(charAt(editor, at)))
            continue;
        return editor.SendScintilla(Sci::SCI_BRACEMATCH, static_cast<unsigned long>(at), 0L);
    }
    return -1;
}
