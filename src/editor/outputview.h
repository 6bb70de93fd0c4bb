// What a program run in the IDE prints, as it comes: a read-only Scintilla
// view of its standard output and standard error in order, the error
// stream in a colour of its own, the input the user typed, and the IDE's
// own lines (the program's end, what was dropped). It keeps a bounded tail:
// past TailBytes or TailLines the oldest output goes, and a first line says
// so. Output is taken at once and shown at most every FlushMs, at most
// FlushBytes at a time, so a program printing without end never holds the
// window; what cannot be shown in time is dropped from the front, never
// from the end.
#pragma once

#include <QByteArray>
#include <QTimer>
#include <Qsci/qsciscintillabase.h>
#include <deque>

class OutputView : public QsciScintillaBase {
    Q_OBJECT

public:
    enum class Kind {
        Output,  // the program's standard output
        Error,   // its standard error
        Input,   // what the user typed
        Note,    // the IDE's own words
    };

    static constexpr qsizetype TailBytes = 20 << 20;
    static constexpr int TailLines = 200000;
    static constexpr int FlushMs = 30;
    static constexpr qsizetype FlushBytes = 1 << 20;
    // A longer line is shown as several.
    static constexpr qsizetype MaxLineBytes = 4096;

    explicit OutputView(QWidget* parent = nullptr);
    ~OutputView() override;

    void append(Kind kind, const QByteArray& bytes);
    // A line of the IDE's own, on a line of its own.
    void note(const QString& text);
    // Everything goes, the note of dropped output too.
    void clear();
    // Shows at once what waits to be shown.
    void flush();

    // The text as shown, for tests and the accessible text.
    QByteArray text() const;
    // Bytes of output dropped so far, from the front.
    qint64 droppedBytes() const { return m_dropped; }
    qsizetype pendingBytes() const { return m_pendingBytes; }

    void setFontSize(int points);
    // The height of a line of text, in pixels.
    int lineHeight() const;

private:
    struct Piece {
        Kind kind;
        QByteArray bytes;
    };

    void queue(Kind kind, const QByteArray& bytes);
    void show(const Piece& piece);
    QByteArray brokenLines(const QByteArray& bytes);
    void dropPending(qsizetype bytes);
    void trim();
    void writeDroppedNote();
    bool atEnd() const;
    long call(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    std::deque<Piece> m_pending;
    qsizetype m_pendingBytes = 0;
    qint64 m_dropped = 0;
    qint64 m_notedDropped = 0;  // the count the note at the top gives
    bool m_clearShown = false;  // pending output was dropped: what is shown is older still
    qsizetype m_noteLength = 0;  // of the first line that tells of dropped output
    bool m_endsInLine = false;   // the last shown byte is not a line end
    qsizetype m_lineLength = 0;  // bytes shown of the last line
    QTimer m_flush;
};
