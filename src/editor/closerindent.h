// With the Algol 68 highlighter: a closer typed at the start of a line (END,
// FI, OD, ESAC, ELSE, ELIF, OUT, OUSE, or a closing bracket) moves to the
// indentation of its opener's line as soon as it is complete. A word that
// goes on past it (FI into FILE) goes back to where it was typed.
#pragma once

class SourceEditor;

class CloserIndent {
public:
    explicit CloserIndent(SourceEditor& editor) : m_editor(editor) {}

    // After Scintilla added the typed character ch at the caret; pairs it
    // as the editor's analysed text does.
    void charAdded(int ch);
    // Forgets a closer moved before, for a new text or another highlighter.
    void reset() { m_movedLine = -1; }

private:
    SourceEditor& m_editor;
    int m_movedLine = -1;     // the line whose closer was moved last
    int m_typedIndent = 0;    // its indentation before the move
};
