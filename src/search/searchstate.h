// The search state that the find and replace dialogs share, one search
// step's arithmetic on it, and the selection helper both dialogs use.
//
// FPos counts the bytes at the start of the editor text that the next step
// skips. The editor's positions are 0-based byte offsets into the same text
// (lines joined by CR LF), so FPos is also the editor position where the
// next step starts looking, and after a successful step it is the editor
// position just past the occurrence.
#pragma once

#include "text/textsearch.h"

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

class SourceEditor;

struct SearchState {
    qint32 FPos = 0;
    bool Found = false;  // the last step found an occurrence and selected it
};

namespace search {

// Where a step from fpos starts in a text of textLength bytes: fpos, or the
// end when a text shortened since the last step ends before it. Throws
// CommandError when the text is longer than positions can count.
qint32 remainderStart(qsizetype textLength, qint32 fpos);

// One search step: the first occurrence in rest, the text from position
// start to its end, in positions of the whole text, or nothing.
std::optional<TextMatch> searchFrom(QByteArrayView rest, qint32 start, const SearchPattern& pattern);

// Part of that step, for a long text searched a piece at a time: the first
// occurrence in rest that starts in [from, from + size), in positions of the
// whole text, or nothing. The pieces of rest, one after the other, find what
// searchFrom finds in one go.
std::optional<TextMatch> searchPiece(QByteArrayView rest, qint32 start, qsizetype from, qsizetype size,
                                     const SearchPattern& pattern);

}  // namespace search

// Makes the selection newValue bytes long from its start; 0 collapses it
// onto its start.
void SetSelLength(SourceEditor& textComponent, qint32 newValue);
