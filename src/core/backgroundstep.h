// One long step of a piece of work (making room for a large file, syncing
// one to the disk) that cannot be cut into pieces: it runs on a thread of
// its own while the caller's thread keeps the window painting and hears
// Cancel through Progress::waiting().
#pragma once

#include <functional>
#include <future>
#include <thread>

class Progress;

class BackgroundStep {
public:
    // Starts `step` on a thread of its own. It must touch nothing that the
    // caller's thread uses before the step has ended.
    explicit BackgroundStep(const std::function<void()>& step);
    // Waits for the step's end, unless it was let go.
    ~BackgroundStep();
    BackgroundStep(const BackgroundStep&) = delete;
    BackgroundStep& operator=(const BackgroundStep&) = delete;

    // Returns true once the step has ended, passing on what it threw; until
    // then calls progress->waiting() every few milliseconds. Returns false as
    // soon as progress->cancelled() is true: the step cannot be stopped and
    // runs on, and what it touches must live until ended(), until this
    // object is destroyed, or for good after letGo(). Without a progress it
    // just waits.
    bool wait(Progress* progress);
    bool ended() const;
    // Lets the step run to its end on its own, for a step that holds all it
    // touches (copies, a descriptor of its own).
    void letGo();

private:
    std::future<void> m_done;
    std::thread m_thread;
};
