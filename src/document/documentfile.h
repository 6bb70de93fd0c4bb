// The document file: the only code that reads or writes it. The bytes
// become the editor's text and back by the rules of text/lineends.h.
#pragma once

#include "document/loadrules.h"
#include "text/lineends.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

class Progress;

// Reads the file in pieces and hands each piece of editor text to `sink`;
// returns hasLines. The file is opened only when it is a regular file, and
// without waiting (see loadrules.h); anything else, or a file that cannot be
// opened or read, throws CommandError "Unable to open file". Before any
// memory is taken, and again after each piece, the text is held to the size
// rule of `limits` (checkLoadSize). Once the file is open and has passed,
// `opened` (when given) hears its size. `progress`, when given, hears after
// each piece; a Cancel there throws WorkCancelled.
bool readDocumentFile(const QString& path, const std::function<void(QByteArrayView)>& sink,
                      Progress* progress = nullptr, const std::function<void(qint64 size)>& opened = {},
                      const LoadLimits& limits = LoadLimits());

// Writes atomically (core/atomicfile.h). Throws CommandError "Unable to
// create file" on any failure, WorkCancelled on a Cancel in `progress`; the
// file on disk is then as it was.
void writeDocumentFile(const QString& path, QByteArrayView editorText, bool hasLines,
                       Progress* progress = nullptr);
