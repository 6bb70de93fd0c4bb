#include "core/backgroundstep.h"

#include "core/progress.h"

#include <chrono>

namespace {

// Short enough that the window's events are looked at well within the
// 100 ms in which a click must be answered.
constexpr std::chrono::milliseconds WaitTick(10);

}  // namespace

BackgroundStep::BackgroundStep(const std::function<void()>& step)
{
    std::packaged_task<void()> task(step);
    m_done = task.get_future();
    m_thread = std::thread(std::move(task));
}

BackgroundStep::~BackgroundStep()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool BackgroundStep::wait(Progress* progress)
{
    if (progress)
        while (m_done.wait_for(WaitTick) != std::future_status::ready) {
            progress->waiting();
            if (progress->cancelled())
                return false;
        }
    m_done.get();
    return true;
}

bool BackgroundStep::ended() const
{
    return m_done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void BackgroundStep::letGo()
{
    m_thread.detach();
}
