// The folder a program run in the IDE works in. Relative names in the
// program mean the document's folder, as in a run in the terminal; but
// a68g writes its random seed (.Random.seed) into its working folder on
// every run, following a link it finds there, and a program's own files
// are opened by name. Where someone else could put a link or a file of
// theirs in the way, the program runs in a folder of the IDE's own
// instead, and the pane says so.
#pragma once

#include <QString>
#include <QStringList>

struct RunFolder {
    QString path;
    // What the pane says first, in plain words; empty when the program
    // runs where the user expects it.
    QStringList notes;
};

// For the document at `documentPath` (empty: a document with no name,
// which gets `ownFolder`); `ownFolder` is the run's private folder, used
// wherever the document's folder is not safe. `copyWentPrivate` says the
// copy of the text is in the private folder for safety, and `includes`
// names the files the text brings in (to say they will not be found).
RunFolder runFolder(const QString& documentPath, const QString& ownFolder, bool copyWentPrivate,
                    const QStringList& includes);

// Why Run, in a terminal in the document's folder, does not start the
// program at `documentPath`: a folder where others could replace the
// program, or a seed file a68g would write through. Empty when it may.
QString terminalRunRefusal(const QString& documentPath);
