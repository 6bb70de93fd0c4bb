#include "core/backgroundstep.h"

#include "core/progress.h"

#include <chrono>
#include <future>

namespace {

// Short enough that the window's events are looked at well within the
// 100 ms in which a click must be answered.
constexpr std::chrono::milliseconds WaitTick(10);

}  // namespace

void runBesideTheWindow(const std::function<void()>& step, Progress* progress)
{
    if (!progress) {
        step();
        return;
    }
    // The future of std::async waits for the thread when destroyed, so that
    // even a throwing waiting() cannot leave the step running on its own.
    std::future<void> done = std::async(std::launch::async, step);
    while (done.wait_for(WaitTick) != std::future_status::ready)
        progress->waiting();
    done.get();
}
