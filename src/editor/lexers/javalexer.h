// Java-syntax highlighting in black on white: the Java reserved words (exact
// case) bold, Java comments italic, everything else regular. Algol 68's own
// comments and bold words get no special look.
#pragma once

#include "editor/lexers/stylefaces.h"

#include <Qsci/qscilexerjava.h>

class JavaLexer : public QsciLexerJava {
public:
    explicit JavaLexer(QObject* parent = nullptr);

    const char* keywords(int set) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    bool defaultEolFill(int style) const override;

    // The font every style is drawn in, bold or italic as the style needs.
    void setBaseFont(const QFont& font);
    // Every style in the base font's face alone while held (stylefaces.h).
    void setFacesHeld(bool held);

    static bool isBoldStyle(int style);
    static bool isItalicStyle(int style);

private:
    StyleFaces m_faces{*this};
};
