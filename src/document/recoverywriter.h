// Writes this process's recovery copy on a thread of its own, so that the
// window never waits on the disk. One write at a time; a snapshot that
// arrives while one is written waits, and a newer one takes its place. A
// removal stops a write under way (the old copy stays whole, see
// core/atomicfile.h) and then removes the copy.
//
// A job may also name copies it replaces (a copy restored at start): they
// are removed once this one is written, and their locks let go then.
//
// The writer also keeps the memory a snapshot is copied into: fresh memory
// costs a page fault every 4 KB when first written, which for a large text
// is far more than the copy itself. So the buffer is made and touched here,
// off the window's thread, when asked for (prepare), and a written
// snapshot's buffer is kept for the next one. A removal lets it go.
#pragma once

#include "document/recoverysnapshot.h"

#include <QLockFile>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Another copy, held locked while this process stands in for it.
struct AdoptedCopy {
    QString path;
    std::unique_ptr<QLockFile> lock;
};

// How a job ended.
struct RecoveryOutcome {
    enum class Kind { Written, Removed, Stopped, Failed };
    Kind kind = Kind::Written;
    QString fault;  // why a write failed
};

class RecoveryWriter {
public:
    // `done` hears how each job ended, on the writer's thread.
    RecoveryWriter(const QString& copyPath, std::function<void(const RecoveryOutcome&)> done);
    // Finishes the job under way and the one waiting.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    const QString& copyPath() const { return m_copyPath; }

    void write(RecoverySnapshot snapshot, std::vector<AdoptedCopy> replaces = {});
    void remove();
    // A buffer of at least `bytes`, ready to copy a text into.
    void prepare(qsizetype bytes);
    // The buffer, when one of at least `bytes` is ready; else a null one.
    // Lent: none is made while it is out, and it comes back once the
    // snapshot it holds is written.
    QByteArray takeBuffer(qsizetype bytes);
    // Until nothing is under way or waiting; for tests and benchmarks.
    void waitUntilIdle();

private:
    struct Job {
        std::optional<RecoverySnapshot> snapshot;  // nothing: remove the copy
        std::vector<AdoptedCopy> replaces;
    };

    void run();
    void queue(Job job);
    RecoveryOutcome perform(Job& job);
    void writeCopy(const RecoverySnapshot& snapshot);
    bool needsBuffer() const;  // under m_mutex
    void makeBuffer(qsizetype bytes);
    void keepBuffer(QByteArray buffer);

    const QString m_copyPath;
    const std::function<void(const RecoveryOutcome&)> m_done;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_waiting;
    bool m_busy = false;
    bool m_stopping = false;
    bool m_cancel = false;  // read by the writing thread between pieces; guarded by m_mutex
    qsizetype m_wanted = 0;  // the buffer asked for; 0: none
    QByteArray m_buffer;     // ready for the next snapshot; its size is what it holds
    bool m_lent = false;     // the buffer is out with a snapshot and comes back with its job
    std::vector<AdoptedCopy> m_unreplaced;  // from jobs that failed; the writer's thread only
    std::thread m_thread;
};
