#include "editor/lexers/javalexer.h"

namespace {

constexpr int InactiveOffset = 64;  // the lexer's styles for inactive preprocessor code

// For example, 69 becomes 5, while 5 stays 5.
int activeStyle(int style)
{
    return style >= InactiveOffset ? style - InactiveOffset : style;
}

}  // namespace

JavaLexer::JavaLexer(QObject* parent) : QsciLexerJava(parent)
{
    // A leading "#" is a preprocessor line to this lexer; style only the
    // word after it, so that the rest of an Algol 68 line is read as usual.
    setStylePreprocessor(true);
    setFoldComments(false);
    setFoldCompact(false);
}

const char* JavaLexer::keywords(int set) const
{
    // Only set 1 has words. The literals join into one space-separated list, so each piece but the
    // last must end in a space; without it "const" and "continue" would become one word.
    if (set == 1)
        return "abstract assert boolean break byte case catch char class const "
               "continue default do double else extends false final finally float "
               "for goto if implements import instanceof int interface long native "
               "new null package private protected public return short static "
               "strictfp super switch synchronized this throw throws transient true "
               "try void volatile while";
    return nullptr;
}

bool JavaLexer::isBoldStyle(int style)
{
    return activeStyle(style) == Keyword;
}

bool JavaLexer::isItalicStyle(int style)
{
    switch (activeStyle(style)) {
    case Comment:
    case CommentLine:
    case CommentDoc:
    case CommentLineDoc:
    case CommentDocKeyword:
    case CommentDocKeywordError:
        return true;
    default:
        return false;
    }
}

QColor JavaLexer::defaultColor(int) const
{
    return Qt::black;
}

QColor JavaLexer::defaultPaper(int) const
{
    return Qt::white;
}

bool JavaLexer::defaultEolFill(int) const
{
    return false;
}

QFont JavaLexer::defaultFont(int style) const
{
    return m_faces.font(isBoldStyle(style), isItalicStyle(style));
}

void JavaLexer::setBaseFont(const QFont& font)
{
    m_faces.setBase(font);
}

void JavaLexer::setFacesHeld(bool held)
{
    m_faces.setHeld(held);
}
