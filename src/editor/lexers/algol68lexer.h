// Algol 68 highlighting for QScintilla, as a68g reads the text: a thin
// QsciLexerCustom that paints the editor's analysed text (text/analysedtext.h),
// which lexes each line once. Black on white, reserved words bold,
// comments italic, errors dark red.
//
// Each line's fold level is kept as its fold level, so that the fold margin
// shows BEGIN...END, IF...FI, CASE...ESAC, loops (from FOR ... or DO to OD)
// and comments over several lines once the editor turns folding on, and the
// next line's level follows from it.
//
// QsciScintilla::setLexer styles the whole text at once: attach the lexer
// before a large text is loaded, as the editor does with its lexer now.
#pragma once

#include "editor/lexers/stylefaces.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <Qsci/qscilexercustom.h>
#include <cstdint>
#include <vector>

namespace a68 {
class AnalysedText;
}

class Algol68Lexer : public QsciLexerCustom {
    Q_OBJECT

public:
    // Paints `text`, which reads the editor's buffer, and outlives this.
    explicit Algol68Lexer(const a68::AnalysedText& text, QObject* parent = nullptr);

    const char* language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    bool defaultEolFill(int style) const override;

    // Styles whole lines from the line holding start through the one
    // holding end - 1. After an edit Scintilla asks again for the lines from
    // the edit on as they come into view, so lines whose lexing the edit
    // changed further down are painted when they are seen.
    void styleText(int start, int end) override;

    // The font every style is drawn in, bold or italic as the style needs.
    void setBaseFont(const QFont& font);
    // Every style in the base font's face alone while held (stylefaces.h).
    void setFacesHeld(bool held);

    static bool isBoldStyle(int style);
    static bool isItalicStyle(int style);

    // The fold level Scintilla gets for a line that starts at fold depth
    // `depth` (regions open before it) and closes and opens the regions the
    // lexing core counted (a68::LineResult). The depth after the line is
    // kept in the upper 16 bits, where Scintilla leaves room for lexers, so
    // that the next line can be styled from this one alone.
    static int foldLevel(int depth, int foldCloses, int foldOpens, int foldClosesAfter);
    // The depth after a line, from its fold level.
    static int depthAfter(int level);

private:
    const a68::AnalysedText& m_text;
    StyleFaces m_faces{*this};
    std::vector<std::uint8_t> m_styles;  // the styles of one chunk of lines, kept between calls
};
