#include "editor/lexers/algol68lexer.h"

#include "editor/lexers/scintillacall.h"
#include "text/a68lexer.h"
#include "text/analysedtext.h"

#include <Qsci/qsciscintilla.h>
#include <algorithm>

namespace {

using Style = a68::Style;

// Lines are read and styled in pieces of about this many bytes: one range
// pointer and one SCI_SETSTYLINGEX for each.
constexpr qsizetype ChunkBytes = 256 * 1024;

constexpr int LevelBase = QsciScintillaBase::SC_FOLDLEVELBASE;
constexpr int MaxDepth = QsciScintillaBase::SC_FOLDLEVELNUMBERMASK - LevelBase;

}  // namespace

Algol68Lexer::Algol68Lexer(const a68::AnalysedText& text, QObject* parent) : QsciLexerCustom(parent), m_text(text) {}

const char* Algol68Lexer::language() const
{
    return "Algol 68";
}

QString Algol68Lexer::description(int style) const
{
    switch (Style(style)) {
    case Style::Default: return QStringLiteral("Default");
    case Style::Keyword: return QStringLiteral("Reserved word");
    case Style::Mode: return QStringLiteral("Mode word");
    case Style::PreludeOperator: return QStringLiteral("Prelude operator");
    case Style::BoldWord: return QStringLiteral("Other bold word");
    case Style::Identifier: return QStringLiteral("Identifier");
    case Style::Number: return QStringLiteral("Number");
    case Style::String: return QStringLiteral("String");
    case Style::Comment: return QStringLiteral("Comment");
    case Style::Pragmat: return QStringLiteral("Pragmat");
    case Style::Format: return QStringLiteral("Format text");
    case Style::Operator: return QStringLiteral("Operator");
    case Style::Bracket: return QStringLiteral("Bracket");
    case Style::Error: return QStringLiteral("Error");
    }
    return QString();
}

bool Algol68Lexer::isBoldStyle(int style)
{
    return style == int(Style::Keyword) || style == int(Style::Mode);
}

bool Algol68Lexer::isItalicStyle(int style)
{
    return style == int(Style::Comment);
}

// Quiet colours on white, each dark enough to read (at least 4.5:1 against
// the paper): words that build the program stay black, the text that is no
// program (strings, comments, pragmats, formats) and the denotations each
// get a colour of their own, so that a missing quote or comment end shows
// at once.
QColor Algol68Lexer::defaultColor(int style) const
{
    switch (Style(style)) {
    case Style::Mode: return QColor(0x00, 0x00, 0x99);
    case Style::PreludeOperator: return QColor(0x55, 0x1a, 0x8b);
    case Style::BoldWord: return QColor(0x00, 0x55, 0x77);
    case Style::Number: return QColor(0x98, 0x48, 0x00);
    case Style::String: return QColor(0x00, 0x6b, 0x00);
    case Style::Comment: return QColor(0x5f, 0x6b, 0x73);
    case Style::Pragmat: return QColor(0x80, 0x00, 0x80);
    case Style::Format: return QColor(0x00, 0x66, 0x99);
    case Style::Error: return QColor(0x99, 0x00, 0x00);
    default: return QColor(Qt::black);
    }
}

QColor Algol68Lexer::defaultPaper(int) const
{
    return Qt::white;
}

bool Algol68Lexer::defaultEolFill(int) const
{
    return false;
}

QFont Algol68Lexer::defaultFont(int style) const
{
    return m_faces.font(isBoldStyle(style), isItalicStyle(style));
}

void Algol68Lexer::setBaseFont(const QFont& font)
{
    m_faces.setBase(font);
}

void Algol68Lexer::setFacesHeld(bool held)
{
    m_faces.setHeld(held);
}

int Algol68Lexer::foldLevel(int depth, int foldCloses, int foldOpens, int foldClosesAfter)
{
    const int low = std::clamp(depth - foldCloses, 0, MaxDepth);
    const int after = std::clamp(low + foldOpens - foldClosesAfter, 0, MaxDepth);
    int level = (LevelBase + low) | ((LevelBase + after) << 16);
    if (after > low)
        level |= QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
    return level;
}

int Algol68Lexer::depthAfter(int level)
{
    const int after = (level >> 16) & 0xFFFF;
    // A line this lexer has not styled has no depth after it up there.
    const int number = after >= LevelBase ? after : level & QsciScintillaBase::SC_FOLDLEVELNUMBERMASK;
    return std::clamp(number - LevelBase, 0, MaxDepth);
}

void Algol68Lexer::styleText(int start, int end)
{
    QsciScintilla* sci = editor();
    if (!sci)
        return;
    const ScintillaCall call(sci);
    const qsizetype length = call(QsciScintillaBase::SCI_GETLENGTH);
    end = int(std::min<qsizetype>(end, length));
    if (end < start || (end == start && end < length))
        return;
    const int lineCount = m_text.lineCount();
    // Through the line holding the last byte asked for; at the end of the
    // text that includes an empty last line, whose fold level still counts.
    int lastAsked = end == length ? lineCount - 1 : m_text.lineAt(end - 1);
    // An empty last line ends where the text does: Scintilla never asks for
    // it by itself once the line before is styled.
    if (m_text.lineStart(lastAsked + 1) >= length)
        lastAsked = lineCount - 1;
    int line = m_text.lineAt(start);
    int depth = line > 0 ? depthAfter(int(call(QsciScintillaBase::SCI_GETFOLDLEVEL, uintptr_t(line - 1)))) : 0;
    const qsizetype from = m_text.lineStart(line);
    call(QsciScintillaBase::SCI_STARTSTYLING, uintptr_t(from), 0);
    // In pieces: one SCI_SETSTYLINGEX each.
    for (qsizetype pos = from; line <= lastAsked;) {
        int last = line;
        while (last < lastAsked && m_text.lineStart(last + 1) - pos < ChunkBytes)
            ++last;
        const qsizetype to = m_text.lineStart(last + 1);
        if (m_styles.size() < size_t(to - pos))
            m_styles.resize(size_t(to - pos));
        m_text.styles(pos, to, m_styles.data());
        call(QsciScintillaBase::SCI_SETSTYLINGEX, uintptr_t(to - pos), intptr_t(m_styles.data()));
        for (; line <= last; ++line) {
            const a68::FoldCounts f = m_text.foldCounts(line);
            const int level = foldLevel(depth, f.closes, f.opens, f.closesAfter);
            depth = depthAfter(level);
            if (int(call(QsciScintillaBase::SCI_GETFOLDLEVEL, uintptr_t(line))) != level)
                call(QsciScintillaBase::SCI_SETFOLDLEVEL, uintptr_t(line), level);
        }
        pos = to;
    }
}
