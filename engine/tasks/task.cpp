#include "engine/tasks/task.h"

#include "engine/tasks/task_list.h"

namespace engine {

bool Task::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    auto& child = handle.promise();
    child.parent = parent;
    child.list = parent.promise().list;
    // Run the child eagerly; if it finishes without waiting, the parent goes on at once and the
    // stack does not grow with every synchronous child.
    handle.resume();
    if (handle.done()) return false;
    parent.promise().wait = WaitKind::Child;
    parent.promise().child = handle;
    return true;
}

void WaitForSeconds::await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept {
    auto& p = h.promise();
    p.wait = Task::WaitKind::GameSeconds;
    p.wakeAt = (p.list ? p.list->GameClock() : 0.0) + static_cast<double>(seconds);
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept {
    auto& p = h.promise();
    p.wait = Task::WaitKind::RealSeconds;
    p.wakeAt = (p.list ? p.list->RealClock() : 0.0) + static_cast<double>(seconds);
}

void NextFrame::await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept {
    auto& p = h.promise();
    p.wait = Task::WaitKind::NextFrame;
    p.wakeAt = static_cast<double>(p.list ? p.list->FrameClock() : 0);
}

}  // namespace engine
