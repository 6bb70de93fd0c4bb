// How a client counts the characters of a line: in UTF-16 code units, the
// protocol's default, or in UTF-8 bytes when the client offers that and we
// choose it. The text is held as UTF-8; these map a count within one line
// (its bytes without the line end) to a byte and back.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

enum class PositionEncoding { Utf16, Utf8 };

// The protocol's name of an encoding: "utf-16", "utf-8".
QString encodingName(PositionEncoding encoding);

// The byte of `line` at `character` units from its start. Past the line's
// end: its end, as the protocol says. Inside a character (between the two
// units of a surrogate pair, or inside a UTF-8 sequence): that character's
// start. A byte that is no part of well-formed UTF-8 counts as one unit, as
// the U+FFFD a client would see in its place.
qsizetype byteAtCharacter(QByteArrayView line, qint64 character, PositionEncoding encoding);

// The units before byte `byte` of `line`; a byte inside a character counts
// from that character's start; past the end, the whole line.
qint64 charactersBefore(QByteArrayView line, qsizetype byte, PositionEncoding encoding);

// The length of a well-formed UTF-8 sequence at `at`, or 0 when the byte
// there starts none (a stray continuation byte, an overlong form, a
// surrogate, a sequence cut short).
int utf8SequenceLength(QByteArrayView text, qsizetype at);
