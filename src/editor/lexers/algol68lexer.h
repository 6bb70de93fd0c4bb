// Algol 68 highlighting for QScintilla, as a68g reads the text: a thin
// QsciLexerCustom over the lexing core (text/a68lexer.h). Black on white,
// reserved words bold, comments italic, errors dark red.
//
// Each line's end state is kept as Scintilla's line state and each line's
// fold level as its fold level, so styling restarts at any line and the
// fold margin shows BEGIN...END, IF...FI, CASE...ESAC, loops (from FOR ...
// or DO to OD) and comments over several lines once the editor turns
// folding on.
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

class Algol68Lexer : public QsciLexerCustom {
    Q_OBJECT

public:
    // How far past what Scintilla asked for styling goes on while line end
    // states keep changing (an opened comment), in bytes. Beyond this the
    // rest is left to Scintilla, which styles it when it comes into view,
    // so one keystroke never restyles a large file at once.
    static constexpr int MaxStyledBeyond = 64 * 1024;

    explicit Algol68Lexer(QObject* parent = nullptr);

    const char* language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    bool defaultEolFill(int style) const override;

    // Styles whole lines from the line holding start through the one
    // holding end - 1, and on while line end states change.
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
    StyleFaces m_faces{*this};
    std::vector<std::uint8_t> m_styles;  // the styles of one chunk of lines, kept between calls
};
