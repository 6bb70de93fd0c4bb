// The document file: the only code that reads or writes it. The bytes
// become the editor's text and back by the rules of text/lineends.h.
#pragma once

#include "text/lineends.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

class Progress;

// Reads the file in pieces and hands each piece of editor text to `sink`;
// returns hasLines. Once the file is open and before the first piece,
// `opened` (when given) hears its size. Throws CommandError "Unable to open
// file" when the file cannot be opened or read. `progress`, when given,
// hears after each piece.
bool readDocumentFile(const QString& path, const std::function<void(QByteArrayView)>& sink,
                      Progress* progress = nullptr, const std::function<void(qint64 size)>& opened = {});

// Writes atomically (core/atomicfile.h). Throws CommandError "Unable to
// create file" on any failure.
void writeDocumentFile(const QString& path, QByteArrayView editorText, bool hasLines,
                       Progress* progress = nullptr);
