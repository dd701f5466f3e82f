#include "engine/tasks/task_list.h"

#include <algorithm>

#include "engine/core/component.h"

namespace engine {

TaskList::TaskList() = default;
TaskList::~TaskList() = default;

TaskHandle TaskList::Start(Component& owner, Task task) {
    if (!task.handle) return {};
    task.handle.promise().list = this;
    unsigned long long id = nextId_++;
    Entry e{id, &owner, owner.SelfRef(), std::move(task), frame_};
    e.task.handle.promise().wait = Task::WaitKind::None;
    // Run to the first wait now, as the caller expects (a task may start others meanwhile).
    auto savedId = currentId_;
    auto savedOwner = currentOwner_;
    bool savedStop = stopCurrent_;
    currentId_ = id;
    currentOwner_ = &owner;
    stopCurrent_ = false;
    Step(e);
    bool stopped = stopCurrent_;
    currentId_ = savedId;
    currentOwner_ = savedOwner;
    stopCurrent_ = savedStop;
    if (!stopped && !e.task.handle.done()) tasks_.push_back(std::move(e));
    return TaskHandle{id};
}

bool TaskList::Stop(TaskHandle handle) {
    if (handle.id != 0 && handle.id == currentId_) {
        stopCurrent_ = true;
        return true;
    }
    auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](const Entry& e) { return e.id == handle.id; });
    if (it == tasks_.end() || !it->task.handle) return false;
    // Destroying the frame is the stop; the entry is removed at the next sweep so that a task may
    // stop itself or its siblings while the list is being run.
    it->task = Task{};
    if (!running_) tasks_.erase(it);
    return true;
}

void TaskList::StopAll(const Component& owner) {
    if (currentId_ != 0 && currentOwner_ == &owner) stopCurrent_ = true;
    for (auto& e : tasks_)
        if (e.owner == &owner) e.task = Task{};
    if (!running_) std::erase_if(tasks_, [](const Entry& e) { return !e.task.handle; });
}

bool TaskList::Running(TaskHandle handle) const {
    return std::any_of(tasks_.begin(), tasks_.end(), [&](const Entry& e) {
        return e.id == handle.id && e.task.handle && !e.task.handle.done();
    });
}

void TaskList::Invoke(Component& owner, std::string name, float delay, std::function<void()> call) {
    calls_.push_back({nextOrder_++, &owner, owner.SelfRef(), std::move(name),
                      gameTime_ + static_cast<double>(delay), std::move(call)});
}

void TaskList::CancelInvoke(const Component& owner, const std::string& name) {
    for (auto& c : calls_)
        if (c.owner == &owner && (name.empty() || c.name == name)) c.call = nullptr;
}

bool TaskList::IsInvoking(const Component& owner, const std::string& name) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.call && c.owner == &owner && (name.empty() || c.name == name);
    });
}

bool TaskList::Due(const Task::promise_type& p, double game, double real, long long frame, long long) {
    switch (p.wait) {
        case Task::WaitKind::None:
            return true;
        case Task::WaitKind::GameSeconds:
            return game >= p.wakeAt;
        case Task::WaitKind::RealSeconds:
            return real >= p.wakeAt;
        case Task::WaitKind::NextFrame:
            return static_cast<double>(frame) > p.wakeAt;
        case Task::WaitKind::Child:
            return false;
    }
    return false;
}

void TaskList::Step(Entry& e) {
    // Find the innermost task that is waiting, resume it if due, then unwind finished children.
    Task::Handle leaf = e.task.handle;
    while (leaf.promise().wait == Task::WaitKind::Child && leaf.promise().child) leaf = leaf.promise().child;
    if (!Due(leaf.promise(), gameTime_, realTime_, frame_, e.startFrame)) return;
    leaf.promise().wait = Task::WaitKind::None;
    leaf.resume();
    while (e.task.handle && leaf.done() && leaf != e.task.handle) {
        auto parent = Task::Handle::from_address(leaf.promise().parent.address());
        parent.promise().wait = Task::WaitKind::None;
        parent.promise().child = {};
        parent.resume();
        leaf = parent;
    }
}

void TaskList::Run(double gameTime, double realTime, long long frame) {
    gameTime_ = gameTime;
    realTime_ = realTime;
    frame_ = frame;
    running_ = true;
    // Tasks started during this pass run their first part at once and wait for a later pass.
    size_t n = tasks_.size();
    for (size_t i = 0; i < n && i < tasks_.size(); ++i) {
        Entry& e = tasks_[i];
        if (!e.task.handle || e.task.handle.done()) continue;
        if (!e.alive) {
            e.task = Task{};
            continue;
        }
        // Entries may be appended while stepping: keep no reference across the resume.
        Entry moved{e.id, e.owner, e.alive, std::move(e.task), e.startFrame};
        currentId_ = moved.id;
        currentOwner_ = moved.owner;
        stopCurrent_ = false;
        Step(moved);
        currentId_ = 0;
        currentOwner_ = nullptr;
        if (stopCurrent_) moved.task = Task{};
        tasks_[i].task = std::move(moved.task);
    }
    std::erase_if(tasks_, [](const Entry& e) { return !e.task.handle || e.task.handle.done(); });

    // Named delayed calls that are due, earliest first; ties in the order they were asked for.
    std::vector<Call> due;
    for (auto& c : calls_)
        if (c.call && c.due <= gameTime_) due.push_back(std::move(c));
    std::erase_if(calls_, [](const Call& c) { return !c.call; });
    std::sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& c : due)
        if (c.alive && c.call) c.call();
    running_ = false;
    std::erase_if(tasks_, [](const Entry& e) { return !e.task.handle || e.task.handle.done(); });
}

void TaskList::Clear() {
    tasks_.clear();
    calls_.clear();
}

}  // namespace engine
