// Scene loading of the engine: by number or name at the end of the frame, or read in the
// background and swapped in when ready.
#include <algorithm>

#include "engine/core/assets.h"
#include "engine/core/async_read.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace engine {

// Searches by exact name. A name outside the list gives -1, and LoadScene by name passes that on
// instead of refusing the load.
int Engine::SceneIndex(std::string_view name) const {
    auto it = std::find(sceneList_.begin(), sceneList_.end(), name);
    return it == sceneList_.end() ? -1 : static_cast<int>(it - sceneList_.begin());
}

// With three scenes listed, 0 to 2 are accepted; 3 or a negative number is logged and queues
// nothing.
bool Engine::LoadScene(int index) {
    if (index < 0 || index >= static_cast<int>(sceneList_.size())) {
        Log::Error("LoadScene: no scene number " + std::to_string(index));
        return false;
    }
    return LoadScene(sceneList_[static_cast<size_t>(index)]);
}

// Reads the content at once, even during a frame, and puts off only the swap. Inside a frame, true
// therefore means the read succeeded; the build can still fail later in ApplySceneLoad.
bool Engine::LoadScene(const std::string& name) {
    if (!source_) {
        SetFatalOnce("LoadScene: no content source to load \"" + name + "\" from");
        return false;
    }
    std::string error;
    auto data = source_->Read(name, error);
    if (!data) {
        SetFatalOnce(error);
        return false;
    }
    PendingLoad p;
    p.name = name;
    p.index = SceneIndex(name);
    p.data = std::move(data);
    if (!inFrame_) return ReplaceScene(p.name, p.index, p.data.get());
    pendingLoads_.push_back(std::move(p));
    return true;
}

// The returned status is shared with the queue entry, so the caller can poll it while
// ApplySceneLoad fills it in.
std::shared_ptr<AsyncLoad> Engine::LoadSceneAsync(const std::string& name) {
    auto status = std::make_shared<AsyncLoad>();
    status->sceneName = name;
    if (!source_) {
        status->failed = true;
        status->isDone = true;
        SetFatalOnce("LoadSceneAsync: no content source to load \"" + name + "\" from");
        return status;
    }
    auto read = std::make_shared<AsyncRead>();
    std::shared_ptr<SceneSource> src = source_;
    // The worker gets a bare pointer, so the AsyncRead must outlive the thread; the queue entry
    // holds it until ApplySceneLoad has joined.
    AsyncRead* raw = read.get();
    if constexpr (platform::kWorkerThreads) {
        raw->worker = std::thread([raw, src, name] {
            raw->data = src->Read(name, raw->error);
            // Release pairs with the acquire in ApplySceneLoad: once the flag reads true there,
            // data and error are visible too.
            raw->ready.store(true, std::memory_order_release);
        });
    } else {
        // No worker here: the read happens now, and the scene is swapped in at the end of the frame.
        raw->data = src->Read(name, raw->error);
        raw->ready.store(true, std::memory_order_release);
    }
    PendingLoad p;
    p.name = name;
    p.index = SceneIndex(name);
    p.async = status;
    p.read = read;
    pendingLoads_.push_back(std::move(p));
    return status;
}

// Finishes at most one load per call, whether it succeeds or fails; the other entries stay queued.
// An unfinished background read is passed over, so a later entry can overtake it.
void Engine::ApplySceneLoad() {
    if (pendingLoads_.empty()) return;
    // The first pending load that is ready wins; later immediate loads replace earlier ones.
    for (size_t i = 0; i < pendingLoads_.size(); ++i) {
        PendingLoad& p = pendingLoads_[i];
        if (p.read) {
            if (!p.read->ready.load(std::memory_order_acquire)) {
                if (!waitForBackgroundLoads) {
                    p.async->progress = 0.5f;
                    continue;
                }
            }
            // With waitForBackgroundLoads set, this blocks until the read ends. A read done
            // without a worker has no thread to join.
            if (p.read->worker.joinable()) p.read->worker.join();
            p.data = p.read->data;
            if (!p.data) {
                p.async->failed = true;
                p.async->isDone = true;
                SetFatalOnce(p.read->error);
                pendingLoads_.erase(pendingLoads_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
        // Moved out and erased before the swap, because hooks run by ReplaceScene may queue
        // another load, and growing the vector would invalidate p.
        PendingLoad chosen = std::move(p);
        pendingLoads_.erase(pendingLoads_.begin() + static_cast<std::ptrdiff_t>(i));
        bool ok = ReplaceScene(chosen.name, chosen.index, chosen.data.get());
        if (chosen.async) {
            chosen.async->progress = 1;
            chosen.async->isDone = true;
            chosen.async->failed = !ok;
        }
        return;
    }
}

bool Engine::ReplaceScene(const std::string& name, int index, const SceneData* data) {
    auto next = std::make_unique<Scene>(name, index);
    std::string error;
    if (!source_->Build(*data, *next, error)) {
        SetFatalOnce(error);
        return false;
    }
    // The old scene goes first, with its hooks, then the new one wakes.
    bool wasInFrame = inFrame_;
    inFrame_ = true;
    for (auto* r : active_->Roots()) DestroyNow(*r);
    ProcessDestroys();
    inFrame_ = wasInFrame;
    // What only the old scene used goes with it (the new one, built above, holds what it needs):
    // animations first, then the pictures and sounds they and the scene held.
    Assets::ReleaseUnused({"animcontroller", "animclip", "sprite", "clip"});
    active_ = std::move(next);
    Scene::OrderChanged();
    active_->SetLive(true);
    for (auto* r : active_->Roots())
        if (r->activeSelf()) Activate(*r);
    return true;
}

}  // namespace engine
