// Help while writing, in the editor: the completion list (Ctrl+Space, and
// by itself after three letters of a name), the signature of the call
// being written in a tip below it, the parameter being typed in bold, the
// description of a name when the mouse rests on it (after a diagnostic's
// message there), and Go to Declaration with Go Back. What to offer comes
// from text/completions.h, text/signaturetips.h, text/hovertext.h and
// text/namebinding.h over the editor's analysed text; this class shows it
// through Scintilla's list and a small tip window of its own.
//
// Nothing shows inside a comment, string, pragmat or format. The program's
// names are read by the analysed text, which after an edit reads again
// only what the edit touched; each request lets it read for a budget of
// time (a keystroke's a little, Ctrl+Space and a hover more, Go to
// Declaration most), and what it has not read by then it reads once typing
// pauses, a slice at a time between the window's events. An answer given
// before all is read says so in the window's status line.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QKeyEvent;
class QLabel;
class QListWidget;
class SourceEditor;

class Completion : public QObject {
    Q_OBJECT

public:
    static constexpr int AsYouTypeLetters = 3;
    static constexpr int BackStackMax = 100;
    // After an edit, how long typing pauses before the names are read on,
    // so that a hover or a list after the pause finds them ready.
    static constexpr int RefreshMs = 300;
    static constexpr int TipMaxWidth = 560;  // pixels; a prelude note wraps within it
    // How long each request may read the names for.
    static constexpr std::chrono::microseconds TypingBudget{300};
    static constexpr std::chrono::microseconds ListBudget{15000};
    static constexpr std::chrono::microseconds HoverBudget{7000};
    static constexpr std::chrono::microseconds GotoBudget{250000};
    // One slice of reading between the window's events; while a long
    // command holds the editor's idle work (idlework.h), none, and a look
    // again this often.
    static constexpr std::chrono::microseconds SliceBudget{6000};
    static constexpr int HeldRetryMs = 50;
    // The slices read a text up to this size to its end; a larger one as
    // far as the caret and this much past it, the rest when a request asks.
    static constexpr qsizetype SlicesReadAllBytes = 16 << 20;
    static constexpr qsizetype SlicesReadAhead = 1 << 20;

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

    // Reads the program's names for at most `budget` (none: to the end),
    // with `nearCaret` in a very large text no further than a little past
    // the caret; whether they are all read now.
    bool readNames(std::optional<std::chrono::microseconds> budget = std::nullopt, bool nearCaret = false);
    // Whether the names as read are those of the text as it is.
    bool namesCurrent() const;

    // A new text: nothing is known of it.
    void reset();

signals:
    // A line for the window's status: why a command did nothing, or that
    // its answer is of what is read so far.
    void message(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Word {
        int start = 0;
        QByteArray text;
    };

    Word wordBeforeCaret() const;
    bool inCode(int position, bool afterWord) const;
    void showList(const Word& word, bool explicitly);
    void charAdded(int ch);
    void listSelection(const char* selection, int position);
    void updateTip(bool mayOpen);
    void showTip(qsizetype at);
    void hideTip();
    bool listKeyPressed(const QKeyEvent& key);
    // Where the slices and typing stop reading in a very large text, or -1.
    qsizetype readingBound() const;
    void edited();
    void readSlice();
    void readOnLater();
    void hookListClicks();

    SourceEditor& m_editor;
    std::vector<int> m_back;
    bool m_asYouType = true;
    // The list shown: asked for with Ctrl+Space (it takes Return and Tab),
    // and whether the user has moved in it since it last showed.
    bool m_listAskedFor = false;
    bool m_listMoved = false;
    bool m_inTipUpdate = false;
    // Whether anything asked for the names of this text: only then are
    // they read on after an edit.
    bool m_namesWanted = false;
    QByteArray m_tip;
    qsizetype m_tipOpen = -1;
    std::pair<int, int> m_tipHighlight{0, 0};
    std::unique_ptr<QLabel> m_tipLabel;  // made on first use
    QPointer<QListWidget> m_hookedList;  // Scintilla's list, once it has been shown
    QTimer m_refresh;  // the pause after an edit
    QTimer m_slices;   // reading on, a slice at a time
};
