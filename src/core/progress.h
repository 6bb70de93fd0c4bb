// Long pieces of work (reading or writing a large file) report how far they
// have come, so that the window keeps painting and shows a progress bar, and
// hear whether the user pressed Cancel. Work that goes on elsewhere (a
// child process) is followed the same way, with the same delay and Cancel.
#pragma once

#include <QtGlobal>
#include <exception>
#include <functional>

class Progress {
public:
    virtual ~Progress() = default;
    // Called between steps of the work; `done` of `total` units.
    virtual void advance(qint64 done, qint64 total) = 0;
    // Called every few milliseconds while one step runs long on a thread of
    // its own (making room for a large file, flushing one to the disk).
    virtual void waiting() {}
    // True once the user asked to stop. The work looks after every step and
    // then throws WorkCancelled, having undone what it began.
    virtual bool cancelled() const { return false; }
    // For work that goes on away from the window's thread while its events
    // run: from now on the progress shows itself after its delay without
    // calls to advance(), keeps the user's input from everything else, and
    // calls `cancel` once when the user asks to stop.
    virtual void followBackground(std::function<void()> cancel) { (void)cancel; }
};

// What work stopped by the user throws. It is no failure: runReported ends
// the command without a word, and every caller up the way gives up quietly
// what it was about to do with the result.
class WorkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// A step reported; throws WorkCancelled when the user asked to stop.
inline void reportProgress(Progress* progress, qint64 done, qint64 total)
{
    if (!progress)
        return;
    progress->advance(done, total);
    if (progress->cancelled())
        throw WorkCancelled();
}
