// Keeps a recovery copy of the document while it has unsaved changes. Fed
// by the editor's edits (and by Document for text it loads), it takes a
// snapshot of the text when RecoveryTiming says a copy is due, and hands
// it to RecoveryWriter, which writes it off the window's thread. Saving or
// giving up the changes removes the copy (Document calls discard()).
//
// The first change asks the writer for a buffer the size of the text, so
// that the snapshot is one copy into memory made ready beforehand. A copy
// due before the buffer is ready waits for it, but never past the
// deadline; then it is copied into fresh memory.
//
// The copies of an IDE started in one folder live in
// recoveryFolder(stateFolder, startFolder); this process's copy is named
// after it. recoveryoffer.h offers the copies of IDEs that no longer run.
#pragma once

#include "core/processidentity.h"
#include "document/recoverytiming.h"
#include "document/recoverywriter.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class Document;

struct RecoveryOptions {
    QString startFolder;   // IdeState::IDEDirectory
    QString stateFolder;   // empty: ideStateFolder()
    RecoveryTiming::Delays delays;
    // One quiet line for the user when a copy cannot be written; said again
    // only after a copy was written since.
    std::function<void(const QString&)> notice;
};

class Recovery {
public:
    Recovery(const Document& document, RecoveryOptions options);
    // Finishes the write under way and the one waiting: the copy stays.
    ~Recovery();
    Recovery(const Recovery&) = delete;
    Recovery& operator=(const Recovery&) = delete;

    const QString& startFolder() const { return m_options.startFolder; }
    const QString& folder() const { return m_folder; }
    const QString& copyPath() const { return m_writer->copyPath(); }

    // The text changed without an edit in the editor (a text loaded in).
    void noteChange();
    // A snapshot at once; the copies it replaces are removed once it is written.
    void writeNow(std::vector<AdoptedCopy> replaces = {});
    // The changes were saved or given up: no copy is due, and it goes.
    void discard();

    // Copies written so far; for tests and benchmarks.
    int copiesWritten() const { return m_written; }
    RecoveryWriter& writer() { return *m_writer; }

private:
    void arm();
    void askForBuffer();
    void copyIsDue();
    RecoverySnapshot snapshot(QByteArray buffer) const;
    void heard(const RecoveryOutcome& outcome);

    const Document& m_document;
    RecoveryOptions m_options;
    const ProcessIdentity m_self;
    QString m_folder;
    RecoveryTiming m_timing;
    QElapsedTimer m_clock;
    QTimer m_timer;  // also the context that brings the writer's news to the window's thread
    qsizetype m_bufferAsked = 0;  // the size of the buffer asked of the writer
    bool m_noticeGiven = false;
    int m_written = 0;
    std::unique_ptr<RecoveryWriter> m_writer;  // last: it goes first, while the rest still stands
};
