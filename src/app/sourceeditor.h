// The source editor: QScintilla set up as the IDE's editor, with the document
// held as bytes (lines joined by CR LF) and a few commands Scintilla lacks.
//
// Positions here are Scintilla's: 0-based byte offsets into the text.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <Qsci/qsciscintilla.h>
#include <array>
#include <cstdint>

class JavaLexer;
class Progress;

class SourceEditor : public QsciScintilla {
    Q_OBJECT

public:
    static constexpr int FontMin = 8;
    static constexpr int FontMax = 22;
    static constexpr int StartFontSize = 11;

    // Margins, left to right.
    enum Margin { MarksMargin = 0, LineNumberMargin, ChangesMargin, SeparatorMargin, FoldMargin };
    static constexpr int ChangeMarker = 20;   // the change bar
    static constexpr int WordMarkIndicator = 8;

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
    // Whether the text has lines; an empty text may hold one empty line.
    bool hasLines() const { return m_hasLines || byteLength() > 0; }

    // Replaces the whole text, dropping the undo history, change bars and
    // bookmarks; the caret and the view go to the start.
    void setDocumentText(QByteArrayView editorText, bool hasLines);
    // Same, streamed from a file; throws CommandError when it cannot be read
    // or memory runs out (the editor is then empty).
    void loadFile(const QString& path, Progress* progress = nullptr);
    void saveFile(const QString& path, Progress* progress = nullptr) const;

    // The modified flag: set by every edit, by setDocumentModified(true),
    // cleared by setDocumentModified(false).
    bool isDocumentModified() const;
    void setDocumentModified(bool modified);

    int selectionStartPos() const;
    int selectionEndPos() const;
    // Selects [start, end) and brings it into view; the caret stands at start.
    void selectBytes(int start, int end);
    // Replaces the selection as one undoable edit; the caret ends after it.
    void replaceSelectionBytes(QByteArrayView text);

    int fontSize() const { return m_fontSize; }
    void setFontSize(int points);

    // Lines that carry a change bar, 0-based; for tests and the gutter.
    bool lineHasChangeBar(int line) const;
    // Puts the change bars of the last insertion in place; the view does it
    // before it paints.
    void flushChangeBars();

signals:
    void edited();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    using Command = void (SourceEditor::*)();

    void setUpLook();
    void setUpKeys();
    void setUpOwnKeys();
    void applyFont();
    void updateLineNumberWidth();
    void onModified(int position, int modificationType, const char* text, int length,
                    int linesAdded, int line, int foldNow, int foldPrev, int token,
                    int annotationLinesAdded);
    void onUpdateUi(int updated);
    void markChanged(int firstLine, int lastLine);
    void trimTrailingSpaces(int line);
    void markBrackets();
    void resetDocumentState();
    void abandonLoad(bool started);

    // Commands Scintilla has no key command for.
    void openLine();
    void blockIndent();
    void blockUnindent();
    void gotoMatchingBracket();
    void toggleOvertype();
    void toggleWordMark();
    void setSelectionModeStream();
    void setSelectionModeColumn();
    void setSelectionModeLines();
    void columnSelectTo(long pos);
    void columnSelectToViewLine(long line);
    void columnSelectToViewTop();
    void columnSelectToViewBottom();
    void columnSelectToTextStart();
    void columnSelectToTextEnd();
    void gotoBookmark(int n);
    void setBookmark(int n);
    void shiftSelectedLines(int columns);

    // Scintilla's direct call: unlike SendScintilla it returns a pointer
    // together with arguments on every platform.
    using DirectFunction = intptr_t (*)(void*, unsigned int, uintptr_t, intptr_t);
    DirectFunction m_direct = nullptr;
    void* m_directPointer = nullptr;
    JavaLexer* m_lexer;
    QFont m_baseFont;
    int m_fontSize = StartFontSize;
    bool m_hasLines = false;
    bool m_forcedModified = false;
    bool m_loading = false;
    bool m_trimming = false;
    int m_lineNumberDigits = 0;
    // The byte range of the last insertion, whose lines get their change
    // bars once the text is in.
    long m_pendingInsertStart = -1;
    long m_pendingInsertEnd = -1;
    int m_editedLine = -1;  // the line whose trailing spaces await trimming
    int m_caretLine = 0;
    int m_wordMarkLength = 0;
    QByteArray m_wordMark;
    struct Bookmark {
        int handle = -1;
        int column = 0;
    };
    std::array<Bookmark, 10> m_bookmarks;
    QHash<int, Command> m_ownKeys;          // key | modifiers -> command
    QHash<int, int> m_bookmarkKeys;         // key | modifiers -> bookmark, +10 to set
};
