#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace engine {

class TaskList;

/// A timed task: a coroutine owned by a component that waits in game time, real time or for
/// the next frame, and resumes between frames. Write it as a member function returning Task:
///
///     Task CharacterScript::WaitForEnd() { co_await WaitForSeconds{1.0f}; ShowCompletion(); }
///
/// Pass state as parameters, never capture it in a lambda coroutine: the parameters are copied
/// into the coroutine frame, a lambda's captures are not.
struct Task {
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    /// What the task is waiting for.
    enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double wakeAt = 0;               // clock value (game or real) when the wait ends
        Handle child;                    // a nested task being awaited
        std::coroutine_handle<> parent;  // who awaits this one, if nested
        TaskList* list = nullptr;        // scheduler clocks
        bool finished = false;

        Task get_return_object() { return Task{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Task() = default;
    explicit Task(Handle h) : handle(h) {}
    Task(Task&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (handle) handle.destroy();
    }

    /// Lets a task wait for another task: `co_await OtherTask();`. The child runs at once; if it
    /// finishes without waiting, the parent goes on in the same step (no stack growth).
    bool await_ready() const noexcept { return !handle || handle.done(); }
    bool await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

    Handle handle;
};

/// `co_await WaitForSeconds{t}`: resume after t seconds of game time (stands still at time scale 0).
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

/// `co_await WaitForSecondsRealtime{t}`: resume after t seconds of real (unscaled) time.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

/// `co_await NextFrame{}`: resume in the next frame's task pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Identifies one started task, so its owner can stop it; stale handles are harmless.
struct TaskHandle {
    unsigned long long id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TaskHandle&) const = default;
};

}  // namespace engine
