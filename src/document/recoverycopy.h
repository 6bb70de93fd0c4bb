// The recovery copy's file format. A copy is a few header lines of
// "key=value" after a first line naming the format, an empty line, and then
// the document's bytes exactly as Save writes them:
//
//   zorvik recovery copy 1
//   path=/home/me/prog%20one.a68      (percent-encoded; empty: unnamed)
//   folder=/home/me/ide               (the writer's start folder, percent-encoded)
//   time=2024-05-01T09:30:12.345Z     (when the text was taken, UTC)
//   pid=4242
//   boot=6f1c...                      (the writer's boot id; may be empty)
//   started=123456                    (the writer's start, clock ticks after boot; 0: unknown)
//   size=39                           (the bytes that follow the empty line)
//
// Keys may come in any order and unknown keys are skipped, so a later format
// 1 may add some; another first line is a format this code does not know.
// The size lets a reader tell a whole copy from a cut one.
#pragma once

#include "core/processidentity.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <functional>

inline constexpr char RecoveryFormatLine[] = "zorvik recovery copy 1";

struct RecoveryHeader {
    QString documentPath;  // empty: an unnamed document
    QString startFolder;   // the writer's IdeState::IDEDirectory
    QDateTime time;        // when the text was taken
    ProcessIdentity writer;
    qint64 size = 0;       // bytes of the document after the header
};

// The header lines and the empty line that ends them.
QByteArray encodeRecoveryHeader(const RecoveryHeader& header);

// A copy as found on disk.
struct RecoveryFile {
    QString path;
    RecoveryHeader header;
    qint64 textOffset = 0;  // where the document's bytes start
    QString fault;          // empty: the copy is whole and of this format; else why not
};

// Reads and checks the header: the format line, every field, and that the
// file holds exactly `size` bytes after it. Never throws.
RecoveryFile readRecoveryFile(const QString& path);
// The same for a file of `fileSize` bytes that starts with `start` (its
// first 64 KB, or all of it when shorter); the path is left empty.
RecoveryFile parseRecoveryFile(QByteArrayView start, qint64 fileSize);

// Hands the document's bytes to `sink` in pieces; false when the file
// cannot be read whole.
bool readRecoveryBytes(const RecoveryFile& copy, const std::function<void(QByteArrayView)>& sink);
