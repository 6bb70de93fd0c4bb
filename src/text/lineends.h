// How a document file's bytes become the editor's text and back.
//
// The editor holds the document's lines joined by CR LF. Reading splits the
// file at CR LF, LF or lone CR; a line end at the very end of the file adds
// no empty line. Writing puts CR LF after every line, the last one too.
// Bytes are never decoded: invalid UTF-8, NUL bytes and a byte-order mark
// pass through unchanged.
//
// Because the editor text has no line end after its last line, an empty
// editor is ambiguous: no lines at all (an empty file) or one empty line (a
// file of one line end). `hasLines` tells the two apart.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

// Turns file bytes, fed in pieces of any size, into editor text.
class LineEndNormalizer {
public:
    // Appends the editor text for `data` to `out`.
    void feed(QByteArrayView data, QByteArray& out);
    // The same, handing the editor text of each piece to `sink`; one buffer
    // serves every piece, so that a stream of pieces allocates once.
    void feedTo(QByteArrayView data, const std::function<void(QByteArrayView)>& sink);
    // True when the file had at least one line (any byte at all).
    bool hasLines() const { return m_sawAny; }

private:
    bool m_pendingEol = false;  // a line end not yet written: it may be the last
    bool m_lastWasCr = false;   // so that the LF of a CR LF is not a second line end
    bool m_sawAny = false;
    QByteArray m_out;
};

struct EditorText {
    QByteArray bytes;
    bool hasLines = false;
};

EditorText editorTextFromFile(QByteArrayView fileBytes);

// The file bytes for an editor text. A lone CR or LF inside the text (which
// typing never makes) is written as CR LF, like every other line end.
QByteArray fileBytesFromEditor(QByteArrayView editorText, bool hasLines);

// The same bytes, handed to `sink` piece by piece, so that a large text is
// never copied whole.
void forEachFilePiece(QByteArrayView editorText, bool hasLines, const std::function<void(QByteArrayView)>& sink);
// The pieces for one part of an editor text, without the line end after the
// text's last line that forEachFilePiece adds: the parts of a text, one
// after the other, give its pieces. No part may end between the CR and the
// LF of a line end (see partEnd).
void forEachFilePieceOfPart(QByteArrayView part, const std::function<void(QByteArrayView)>& sink);
// Where a part of `editorText` from `start`, of about `size` bytes, ends.
qsizetype partEnd(QByteArrayView editorText, qsizetype start, qsizetype size);
