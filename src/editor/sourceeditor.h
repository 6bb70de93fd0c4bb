// The source editor: QScintilla set up as the IDE's editor, with the
// document held as bytes (lines joined by CR LF). It neither reads nor
// writes files: the text comes in and goes out as bytes. The commands
// Scintilla lacks live in small feature classes beside it, each owning its
// piece of the editor's state.
//
// Positions here are Scintilla's: 0-based byte offsets into the text.
#pragma once

#include <QByteArrayView>
#include <QFont>
#include <Qsci/qsciscintilla.h>
#include <cstdint>
#include <memory>

namespace a68 {
class AnalysedText;
}

class Algol68Lexer;
class Bookmarks;
class Breakpoints;
class ChangeBars;
class CloserIndent;
class Completion;
class DiagnosticMarks;
class EditorAccessibility;
class JavaLexer;
class KeywordPairs;
class OwnKeys;
class ScintillaAnalysis;
class ScrollRange;
class TrailingSpaces;
class WordMark;

class SourceEditor : public QsciScintilla {
    Q_OBJECT

public:
    static constexpr int FontMin = 8;
    static constexpr int FontMax = 22;
    static constexpr int StartFontSize = 11;

    // Margins, left to right.
    enum Margin { MarksMargin = 0, LineNumberMargin, ChangesMargin, SeparatorMargin, FoldMargin };
    static constexpr int MarksMarginWidth = 24;

    // Java's words and comments (the editor's first look), or Algol 68 as
    // a68g reads it, with keyword pairs marked and regions to fold.
    enum class Highlighting { Java, Algol68 };

    explicit SourceEditor(QWidget* parent = nullptr);
    ~SourceEditor() override;

    // The whole text, without a copy. Valid until the next edit.
    QByteArrayView bytes() const;
    // The text from start to its end, without a copy. Unlike bytes(), it
    // leaves Scintilla's gap where it is: right after an edit at start it
    // moves nothing, which keeps a run of edits from the front to the back
    // of the text linear.
    QByteArrayView bytesFrom(qsizetype start) const;
    qsizetype byteLength() const;
    // The whole text copied without moving Scintilla's gap (neither half
    // spans it), into `buffer` when it has the room, else into fresh memory.
    QByteArray copyBytes(QByteArray buffer = QByteArray()) const;
    // Whether the text has lines; an empty text may hold one empty line.
    bool hasLines() const { return m_hasLines || byteLength() > 0; }

    // Replaces the whole text, dropping the undo history, change bars and
    // bookmarks; the caret and the view go to the start.
    void setDocumentText(QByteArrayView editorText, bool hasLines);
    // Shows `document`, a Scintilla document filled elsewhere with this
    // editor's document settings (see documentloader.h), in place of the
    // current one, which is given up with its undo history, change bars and
    // bookmarks; read-only stays as it was. The rest as setDocumentText.
    // (QsciScintilla's own document object is left behind: the editor never
    // uses it.)
    void adoptDocument(void* document, bool hasLines);

    // The modified flag: set by every edit, by setDocumentModified(true),
    // cleared by setDocumentModified(false).
    bool isDocumentModified() const;
    void setDocumentModified(bool modified);

    int selectionStartPos() const;
    int selectionEndPos() const;
    // Selects [start, end) as jumpTo does; the caret stands at start.
    void selectBytes(int start, int end) { jumpTo(start, end); }
    // Every move of the caret to a place elsewhere (find, replace, a
    // bookmark, a diagnostic, a partner): the caret to `caret`, selecting
    // back to `anchor`, with what a fold hides of it unfolded and all of it
    // brought into view, and the column Up and Down keep taken from there.
    void jumpTo(int caret, int anchor);
    void jumpTo(int caret) { jumpTo(caret, caret); }
    // Replaces the selection as one undoable edit; the caret ends after it.
    void replaceSelectionBytes(QByteArrayView text);
    // Every edit of a range the IDE makes (completion, a fix, Replace):
    // [start, end) gives way to `text` as one undo step, and the caret
    // stands after it with nothing selected. Returns where it ends.
    int replaceRange(int start, int end, QByteArrayView text);
    int caretPosition() const;
    // Where a line (0-based) starts.
    int lineStartPosition(int line) const;

    // The text as every feature reads it: its lines, tokens, pairs and
    // names, kept up to date through each edit.
    const a68::AnalysedText& analysis() const;

    int fontSize() const { return m_fontSize; }
    void setFontSize(int points);

    Highlighting highlighting() const { return m_highlighting; }
    // Restyles the text at once; the text, the caret and undo stay.
    void setHighlighting(Highlighting highlighting);

    // The diagnostics' signs, squiggles and tooltips; a new text has none.
    DiagnosticMarks& diagnosticMarks() const { return *m_diagnosticMarks; }
    Breakpoints& breakpoints() const { return *m_breakpoints; }
    // Completion, signatures, hover and Go to Declaration.
    Completion& completion() const { return *m_completion; }

    // Lines that carry a change bar, 0-based; for tests and the gutter.
    bool lineHasChangeBar(int line) const;
    // Puts the change bars of the last insertion in place; the view does it
    // before it paints.
    void flushChangeBars();
    // The horizontal scroll range has counted the whole text (a large one
    // is counted between the window's events after it is set).
    bool scrollRangeCounted() const;

    // The width of the gutter, left of the text.
    int gutterWidth() const;
    // The line (0-based) a point at height y of the view is on.
    int lineAtY(int y) const;

    // Scintilla's direct call: unlike SendScintilla it returns a pointer
    // together with arguments on every platform.
    intptr_t direct(unsigned int message, uintptr_t wParam = 0, intptr_t lParam = 0) const
    {
        return m_direct(m_directPointer, message, wParam, lParam);
    }

signals:
    void edited();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void setUpLook();
    void setUpFoldMargin();
    void keepFoldLevelsOnlyWhereTheyFold();
    void setUpOwnKeys();
    void gotoPartner();
    void gotoBookmark(int n);
    bool breaksLine(const QKeyEvent& e) const;
    void applyFont();
    void releaseFaces();
    void updateLineNumberWidth();
    void onModified(int position, int modificationType, const char* text, int length, int linesAdded, int line,
                    int foldNow, int foldPrev, int token, int annotationLinesAdded);
    void onUpdateUi(int updated);
    void dwellStart(int position, int x, int y);
    void resetDocumentState();
    void resetForNewText();

    using DirectFunction = intptr_t (*)(void*, unsigned int, uintptr_t, intptr_t);
    DirectFunction m_direct = nullptr;
    void* m_directPointer = nullptr;
    JavaLexer* m_javaLexer;
    ScintillaAnalysis* m_analysis;  // a child, made before the features that read it
    Algol68Lexer* m_algol68Lexer = nullptr;  // made on first use
    Highlighting m_highlighting = Highlighting::Java;
    QFont m_baseFont;
    int m_fontSize = StartFontSize;
    // The lexers' bold and italic faces wait for the first paint or the
    // first text (stylefaces.h).
    bool m_facesHeld = true;
    bool m_facesQueued = false;
    bool m_hasLines = false;
    bool m_forcedModified = false;
    bool m_loading = false;
    int m_lineNumberDigits = 0;
    std::unique_ptr<ChangeBars> m_changeBars;
    std::unique_ptr<TrailingSpaces> m_trailingSpaces;
    std::unique_ptr<Bookmarks> m_bookmarks;
    std::unique_ptr<WordMark> m_wordMark;
    std::unique_ptr<KeywordPairs> m_keywordPairs;
    std::unique_ptr<DiagnosticMarks> m_diagnosticMarks;
    std::unique_ptr<Breakpoints> m_breakpoints;
    std::unique_ptr<OwnKeys> m_ownKeys;
    std::unique_ptr<EditorAccessibility> m_accessibility;
    std::unique_ptr<CloserIndent> m_closerIndent;
    std::unique_ptr<ScrollRange> m_scrollRange;
    std::unique_ptr<Completion> m_completion;
};
