#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace engine {

class Component;

/// Runs the timed tasks and named delayed calls of every component. The engine resumes them
/// once per frame, after the per-frame hooks; a task or call whose owner is gone never runs.
class TaskList {
  public:
    TaskList();
    ~TaskList();
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;

    /// Starts `task` for `owner` and runs it to its first wait.
    TaskHandle Start(Component& owner, Task task);
    /// Stops one task; false if it had already ended.
    bool Stop(TaskHandle handle);
    /// Stops every task owned by `owner`.
    void StopAll(const Component& owner);
    /// True while the task has not ended.
    bool Running(TaskHandle handle) const;

    /// Schedules `call` for `owner` after `delay` seconds of game time, under `name`.
    void Invoke(Component& owner, std::string name, float delay, std::function<void()> call);
    /// Cancels pending calls of `owner` named `name` (all when empty).
    void CancelInvoke(const Component& owner, const std::string& name);
    /// True if `owner` has a pending call named `name` (any when empty).
    bool IsInvoking(const Component& owner, const std::string& name) const;

    /// Sets the clocks at the start of a frame, so waits begun during the frame count from it.
    void SetClocks(double gameTime, double realTime, long long frame) {
        gameTime_ = gameTime;
        realTime_ = realTime;
        frame_ = frame;
    }
    /// Advances the clocks and resumes every task and call that is due. `frame` is the frame
    /// number; a task that waits for the next frame resumes once the number has moved on.
    void Run(double gameTime, double realTime, long long frame);

    /// Clocks as last seen by Run (tasks started in between wait from these).
    double GameClock() const { return gameTime_; }
    double RealClock() const { return realTime_; }
    long long FrameClock() const { return frame_; }
    /// Number of live tasks (all owners).
    size_t Count() const { return tasks_.size(); }
    /// Drops everything at once, without running anything (engine shutdown).
    void Clear();

  private:
    struct Entry {
        unsigned long long id;
        const Component* owner;
        Ref<Component> alive;
        Task task;
        long long startFrame;
    };
    struct Call {
        unsigned long long order;
        const Component* owner;
        Ref<Component> alive;
        std::string name;
        double due;
        std::function<void()> call;
    };
    static bool Due(const Task::promise_type& p, double game, double real, long long frame,
                    long long startFrame);
    void Step(Entry& e);

    std::vector<Entry> tasks_;
    std::vector<Call> calls_;
    unsigned long long nextId_ = 1;
    unsigned long long nextOrder_ = 1;
    double gameTime_ = 0, realTime_ = 0;
    long long frame_ = -1;  // tasks started before the first frame resume in frame 0
    bool running_ = false;
    // The task being resumed right now, which cannot be destroyed from inside itself.
    unsigned long long currentId_ = 0;
    const Component* currentOwner_ = nullptr;
    bool stopCurrent_ = false;
};

}  // namespace engine
