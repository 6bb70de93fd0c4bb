// One long step of a piece of work (making room for a large file, flushing
// one to the disk) that cannot be cut into pieces: it runs on a thread of
// its own while the caller's thread keeps the window painting and hears
// Cancel through Progress::waiting().
#pragma once

#include <functional>

class Progress;

// Runs `step` on a thread of its own and returns once it has ended, passing
// on what it threw; until then calls progress->waiting() every few
// milliseconds. `step` must touch nothing that the caller's thread uses
// meanwhile. A Cancel pressed meanwhile does not cut the step short: the
// caller looks at progress->cancelled() afterwards. Without a progress the
// step runs here.
void runBesideTheWindow(const std::function<void()>& step, Progress* progress);
