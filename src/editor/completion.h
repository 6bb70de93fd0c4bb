// Help while writing, in the editor: the completion list (Ctrl+Space, and
// by itself after three letters of a name), the signature of the call
// being written in a tip below it, the parameter being typed in bold, the description of a name when the mouse
// rests on it (after a diagnostic's message there), and Go to Declaration
// with Go Back. What to offer comes from text/a68help.h; this class shows
// it through Scintilla's list and a small tip window of its own.
//
// Nothing shows inside a comment, string, pragmat or format: the place is
// read with the lexing core from per-line states kept here (the Java
// highlighter keeps none), each edit dropping those from its line on. The
// program's names follow an edit inside a name as it is typed (see
// NameIndex::applyEdit); after any other edit they are read again once
// typing pauses, or at once for Ctrl+Space, a hover or Go to Declaration,
// for texts up to MaxAnalysedBytes; the list as you type and the signature
// tip make do with the names as last read meanwhile in a text over
// ReadWhileTypingBytes, so that no keystroke waits for the whole text. A larger text gets the prelude's names only,
// and no declarations.
#pragma once

#include "text/a68names.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>

class QKeyEvent;
class QLabel;
class QListWidget;
class SourceEditor;

class Completion : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype MaxAnalysedBytes = 2 * 1024 * 1024;
    // Up to this size the names are read again at once even while typing.
    static constexpr qsizetype ReadWhileTypingBytes = 256 * 1024;
    static constexpr int AsYouTypeLetters = 3;
    static constexpr int BackStackMax = 100;
    // After an edit that has the names read again, how long typing pauses
    // before they are: a hover or a list after the pause finds them ready.
    static constexpr int RefreshMs = 300;
    static constexpr int TipMaxWidth = 560;  // pixels; a prelude note wraps within it

    explicit Completion(SourceEditor& editor);
    ~Completion() override;

    void setAsYouType(bool on) { m_asYouType = on; }
    bool asYouType() const { return m_asYouType; }

    // Ctrl+Space: the names that fit the word before the caret.
    void complete();
    bool isListShown() const;
    bool isTipShown() const;
    // The text of the signature tip shown, or empty.
    QByteArray tipText() const { return isTipShown() ? m_tip : QByteArray(); }
    // The part of the tip shown in bold: the parameter being typed.
    std::pair<int, int> tipHighlightRange() const { return m_tipHighlight; }
    QByteArray tipHighlight() const
    {
        return isTipShown() ? m_tip.mid(m_tipHighlight.first, m_tipHighlight.second - m_tipHighlight.first)
                            : QByteArray();
    }

    // What the name at a position is (its mode, where it is declared, or
    // the prelude's word on it); empty where there is no name.
    QString describe(int position);
    // The same after any diagnostic's message there, as Describe Name
    // shows it; empty where there is no name.
    QString hoverText(int position);
    // The hover text for the caret's name, as a tooltip at the caret.
    void showInfo();

    // F12 and Ctrl+click: to the declaration of the name at a position,
    // remembering where the caret was. False, with a message, when the
    // program declares no such name.
    bool gotoDeclaration();
    bool gotoDeclarationAt(int position);
    // Alt+Left: back to where the caret was before the last jump.
    bool goBack();

    // The program's names as the text is now, or nullptr for a text over
    // MaxAnalysedBytes.
    const a68::NameIndex* names();
    // The same, or, for a text over ReadWhileTypingBytes, the names as last
    // read if the text has changed since: what the list as you type and the
    // signature tip use.
    const a68::NameIndex* namesWhileTyping();
    // Whether the names as last read are those of the text as it is.
    bool namesCurrent() const { return m_index && m_indexFresh; }

    // A new text: nothing is known of it.
    void reset();

signals:
    // A line for the window's status: why a command did nothing.
    void message(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Lines;
    struct Word {
        int start = 0;
        QByteArray text;
    };

    Word wordBeforeCaret() const;
    bool inCode(int position, bool afterWord);
    int stateAt(int line);
    void showList(const Word& word, bool explicitly);
    void charAdded(int ch);
    void listSelection(const char* selection, int position);
    void updateTip(bool mayOpen);
    void showTip(qsizetype at);
    void hideTip();
    bool listKeyPressed(const QKeyEvent& key);
    void edited(int position, int length, bool insertion);
    void settleInsertion();
    void hookListClicks();

    SourceEditor& m_editor;
    std::unique_ptr<Lines> m_lines;
    std::unique_ptr<a68::NameIndex> m_index;
    bool m_indexFresh = false;
    std::pair<int, int> m_pendingInsertion{-1, 0};  // position and length of an insertion not yet followed
    std::vector<int> m_lineStates;  // the lexer state at the start of each line known
    std::vector<int> m_back;
    bool m_asYouType = true;
    // The list shown: asked for with Ctrl+Space (it takes Return and Tab),
    // and whether the user has moved in it since it last showed.
    bool m_listAskedFor = false;
    bool m_listMoved = false;
    bool m_inTipUpdate = false;
    QByteArray m_tip;
    qsizetype m_tipOpen = -1;
    std::pair<int, int> m_tipHighlight{0, 0};
    std::unique_ptr<QLabel> m_tipLabel;  // made on first use
    QPointer<QListWidget> m_hookedList;
    QTimer m_refresh;  // Scintilla's list, once it has been shown
};
