#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <thread>

#include "engine/core/async_read.h"
#include "engine/core/frame_phases.h"
#include "engine/core/log.h"
#include "engine/core/write_queue.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
}

Engine::Engine()
    : active_(std::make_unique<Scene>("", -1)), kept_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
    active_->SetLive(true);
    kept_->SetLive(true);
    // Engines nest: each remembers the one that was current before it, and the destructor puts
    // that one back.
    previous_ = gCurrent;
    gCurrent = this;
}

Engine::~Engine() {
    // Objects go first, while the systems still exist to receive OnObjectDestroyed and the
    // current-engine pointer has not yet been put back.
    UnloadAll();
    systems_.clear();
    pendingLoads_.clear();
    gCurrent = previous_;
}

Engine& Engine::Get() {
    // An engine must exist here; code that may run without one asks Exists first.
    return *gCurrent;
}
bool Engine::Exists() {
    return gCurrent != nullptr;
}

void Engine::SetFatalError(std::string message) {
    SetFatalOnce(message);
}

void Engine::SetFatalOnce(const std::string& msg) {
    // The first message wins; later ones are neither stored nor logged.
    if (!fatalError_.empty()) return;
    fatalError_ = msg;
    Log::Error(msg);
}

// ---- lifecycle -------------------------------------------------------------------------------

void Engine::AwakeComponent(Component& c) {
    if (c.destroyed_ || !c.owner_ || !c.owner_->activeInHierarchy()) return;
    // Awake may destroy its own object, which outside a frame frees it at once.
    const Ref<Component> alive = c.SelfRef();
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    if (!alive || c.destroyed_ || !c.owner_->activeInHierarchy()) return;
    if (c.enabled_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.OnEnable();
    }
    if (c.enabled_ && !c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.push_back(&c);
    }
}

void Engine::Activate(GameObject& root) {
    // Collect first: Awake may add, move or deactivate objects.
    std::vector<Ref<Component>> list;
    std::vector<Transform*> stack{&root.transform()};
    std::vector<Transform*> order;
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // An object that is off itself hides its whole subtree, so nothing below it is woken.
        if (!t->gameObject().activeSelf()) continue;
        order.push_back(t);
        auto& kids = t->Children();
        // Pushed in reverse so siblings are visited in their own order: for A with children B and
        // C, C is pushed first, B is popped first, and the order is A, B, C.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    for (auto* t : order)
        for (auto& c : t->gameObject().components_) list.push_back(c->SelfRef());
    // Each component gets Awake and OnEnable before the next one's Awake; one that an earlier hook
    // freed reads as null and is skipped.
    for (auto& ref : list)
        if (Component* c = ref.get()) AwakeComponent(*c);
}

// Takes the whole subtree, even objects already off, and lets enabledCalled_ pick those owed an
// OnDisable. The awoken and started flags stay, so a later activation repeats OnEnable but not
// Awake or Start.
void Engine::Deactivate(GameObject& root) {
    std::vector<Ref<Component>> list;
    for (GameObject* o : Subtree(root))
        for (auto& c : o->components_) list.push_back(c->SelfRef());
    for (auto& ref : list) {
        Component* c = ref.get();
        if (!c) continue;
        // Deactivating an object stops its timed tasks, as it does in most engines.
        tasks_.StopAll(*c);
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
}

void Engine::RunPendingStarts() {
    while (!pendingStart_.empty()) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        // Out of the queue: one woken again by a Start of this batch is queued again.
        for (Component* c : batch) c->startQueued_ = false;
        for (Component* c : batch) {
            // A component destroyed before its Start is gone from the list (see DeleteObject).
            if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

const std::vector<Component*>& Engine::PassMembers(unsigned pass) {
    if (!passListsBuilt_ || passListsVersion_ != Scene::OrderVersion()) {
        // One walk of the loaded scenes, depth-first, active scene first, fills every list.
        for (auto& list : passLists_) list.clear();
        auto gather = [&](Scene& s) {
            s.ForEach([&](GameObject& o) {
                for (auto& c : o.components_)
                    for (int i = 0; i < kPassCount; ++i)
                        if (c->passes_ & (1u << i)) passLists_[i].push_back(c.get());
            });
        };
        gather(*active_);
        gather(*kept_);
        passListsVersion_ = Scene::OrderVersion();
        passListsBuilt_ = true;
    }
    return passLists_[std::countr_zero(pass)];
}

void Engine::LeavePassLists(const std::vector<GameObject*>& objects) {
    // Removing keeps the order of the rest, so the lists stay current. Most objects that go
    // (map pieces, pickups without hooks) are in no list at all.
    unsigned passes = 0;
    for (GameObject* o : objects)
        for (auto& c : o->components_) passes |= c->passes_;
    if (passes == 0) return;
    for (GameObject* o : objects)
        for (auto& c : o->components_) c->leaving_ = true;
    for (int i = 0; i < kPassCount; ++i)
        if (passes & (1u << i)) std::erase_if(passLists_[i], [](Component* c) { return c->leaving_; });
}

void Engine::LeavePassLists(Component& c) {
    for (int i = 0; i < kPassCount; ++i)
        if (c.passes_ & (1u << i)) std::erase(passLists_[i], &c);
}

template <class Fn>
void Engine::ForEachComponent(unsigned pass, Fn&& fn) {
    // Snapshot: hooks may create objects or ask for destruction. Nothing is freed before the end
    // of the frame, so the pointers stay valid for the whole pass. The snapshot holds what a
    // walk of the tree at the start of the pass would meet: started components on objects whose
    // own flag is on; whether they are still active and enabled is asked just before each call.
    // The buffer may be reused by a nested pass: work on a copy when that could happen.
    std::vector<Component*> snapshot;
    snapshot.swap(passBuffer_);
    snapshot.clear();
    if (pass == 0) {
        // Application events reach every started component, whatever hooks it has.
        auto collect = [&](Scene& s) {
            s.ForEach([&](GameObject& o) {
                if (!o.activeSelf()) return;
                for (auto& c : o.components_)
                    if (c->started_) snapshot.push_back(c.get());
            });
        };
        collect(*active_);
        collect(*kept_);
    } else {
        for (Component* c : PassMembers(pass))
            if (c->started_ && c->owner_->activeSelf_) snapshot.push_back(c);
    }
    for (Component* c : snapshot)
        if (c->isActiveAndEnabled()) fn(*c);
    snapshot.clear();
    if (passBuffer_.capacity() < snapshot.capacity()) passBuffer_.swap(snapshot);
}

// ---- frame loop ------------------------------------------------------------------------------

void Engine::Tick(float realDelta) {
    inFrame_ = true;
    Clock& k = clock_;
    // A held frame gives the game no time, scaled or real; the systems still get the frame's.
    const bool held = holds_ > 0;
    float cut = std::min(std::max(realDelta, 0.0f), k.maximumDeltaTime);
    k.unscaledDeltaTime = std::max(realDelta, 0.0f);
    k.deltaTime = held ? 0.0f : cut * k.timeScale * k.gameSpeed;
    k.time += k.deltaTime;
    k.unscaledTime += k.unscaledDeltaTime;
    if (!held) k.realPlayTime += k.unscaledDeltaTime;
    tasks_.SetClocks(k.time, k.realPlayTime, k.frameCount);

    // With phase timing asked for, each phase's time is added to its field; otherwise the laps
    // go to a scratch value that nobody reads, so the frame order stays one piece of code.
    FramePhases scratch;
    FramePhases& p = phaseTimes ? *phaseTimes : scratch;
    if (phaseTimes) *phaseTimes = FramePhases{};
    FramePhases::Lap lap;
    auto mark = [&](double& into) {
        if (phaseTimes) lap.To(into);
    };

    // What the storage writes found out since the last frame (a failed save) is noted first.
    WriteQueue::Shared().RunCompletions();
    for (auto& s : systems_) s->BeginFrame();
    mark(p.input);
    if (!held) {
        RunPendingStarts();
        mark(p.hooks);
        FixedSteps();
        mark(p.fixedSteps);
        RunPendingStarts();
        ForEachComponent(Component::kUpdate, [](Component& c) { c.Update(); });
        mark(p.hooks);
        tasks_.Run(k.time, k.realPlayTime, k.frameCount);
        mark(p.tasks);
        for (auto& s : systems_) s->AfterTasks();
        mark(p.tweens);
        ForEachComponent(Component::kLateUpdate, [](Component& c) { c.LateUpdate(); });
        mark(p.hooks);
    }
    for (auto& s : systems_) s->Render();
    mark(p.drawList);
    ForEachComponent(Component::kOnGUI, [](Component& c) { c.OnGUI(); });
    mark(p.hooks);
    for (auto& s : systems_) s->Interface();
    mark(p.interface);
    ProcessDestroys();
    if (!held) ApplySceneLoad();
    for (auto& s : systems_) s->EndFrame();
    mark(p.endOfFrame);
    ++k.frameCount;
    inFrame_ = false;
}

void Engine::FixedSteps() {
    Clock& k = clock_;
    fixedAccumulator_ += k.deltaTime;
    int steps = 0;
    FramePhases::Lap lap;
    // A small tolerance keeps 0.02 s steps from drifting one frame late through rounding.
    while (fixedAccumulator_ + 1e-7 >= k.fixedDeltaTime && k.fixedDeltaTime > 0) {
        fixedAccumulator_ -= k.fixedDeltaTime;
        // Steps over the limit have already been taken off the accumulator, so they are dropped
        // and not owed: with 0.02 s steps and a limit of 8, 0.2 s of game time runs 8 steps and
        // drops 2.
        if (steps++ >= maxFixedStepsPerFrame) continue;
        k.inFixedStep = true;
        k.fixedTime += k.fixedDeltaTime;
        if (phaseTimes) lap = FramePhases::Lap{};
        ForEachComponent(Component::kFixedUpdate, [](Component& c) { c.FixedUpdate(); });
        if (phaseTimes) lap.To(phaseTimes->fixedHooks);
        for (auto& s : systems_) s->FixedStep(k.fixedDeltaTime);
        if (phaseTimes) lap.To(phaseTimes->physics);
        k.inFixedStep = false;
        // Components created in this step get Start before the next step's FixedUpdate.
        RunPendingStarts();
    }
    // The tolerance can leave a tiny negative remainder, which is cleared so it does not build up.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void Engine::SendApplicationFocus(bool hasFocus) {
    if (hasFocus == appFocused_) return;
    appFocused_ = hasFocus;
    ForEachComponent(0, [hasFocus](Component& c) { c.OnApplicationFocus(hasFocus); });
}

void Engine::HoldGame(bool hold) {
    if (hold)
        ++holds_;
    else if (holds_ > 0)
        --holds_;
}

void Engine::SendApplicationPause(bool paused) {
    if (paused == appPaused_) return;
    // Stored before anyone is told, so applicationPaused() already gives the new state inside the
    // hooks.
    appPaused_ = paused;
    for (auto& s : systems_) s->ApplicationPaused(paused);
    ForEachComponent(0, [paused](Component& c) { c.OnApplicationPause(paused); });
}

// ---- objects ---------------------------------------------------------------------------------

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
    // A child joins its parent's scene, which may be the kept one; without a parent the active
    // scene takes it.
    Scene& s = parent && parent->gameObject().scene() ? *parent->gameObject().scene() : *active_;
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject& ref = *obj;
    ref.scene_ = &s;
    if (parent) {
        ref.transform_.parent_ = parent;
        parent->children_.push_back(&ref.transform_);
    }
    s.Adopt(std::move(obj));
    return ref;
}

GameObject* Engine::Instantiate(const Template& t, Vec3 position, float rotation, Transform* parent) {
    if (!source_) {
        Log::Error("Instantiate: no content source");
        return nullptr;
    }
    Scene& s = parent && parent->gameObject().scene() ? *parent->gameObject().scene() : *active_;
    std::string error;
    bool wasLive = s.live_;
    s.live_ = false;  // build quietly, then wake the whole copy at once
    GameObject* root = source_->BuildTemplate(t, s, parent, error);
    s.live_ = wasLive;
    if (!root) {
        Log::Error(error);
        return nullptr;
    }
    // Placed before it is woken, so Awake already sees the final position and rotation.
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    // If the scene was itself being built quietly, the copy is not woken here.
    if (s.live_ && root->activeInHierarchy()) Activate(*root);
    return root;
}

void Engine::Destroy(GameObject* obj, float delay) {
    if (!obj) return;
    if (delay > 0) {
        // Due in game time, so the wait stands still while the time scale is 0. The object is not
        // marked as requested until then.
        delayedDestroys_.push_back({obj->SelfRef(), clock_.time + static_cast<double>(delay)});
        return;
    }
    obj->destroyRequested_ = true;
    destroyQueue_.push_back(obj->SelfRef());
    if (!inFrame_) ProcessDestroys();
}

void Engine::Destroy(Component* c) {
    if (!c) return;
    destroyComponents_.push_back(c->SelfRef());
    if (!inFrame_) ProcessDestroys();
}

// Called on a child, this moves the whole tree from its root, so parent and child stay in one
// scene.
void Engine::DontDestroyOnLoad(GameObject& obj) {
    GameObject* root = &obj;
    while (root->transform().Parent()) root = &root->transform().Parent()->gameObject();
    if (root->scene_ == kept_.get()) return;
    root->SetSceneRecursive(kept_.get());
    // Adopt put it last among the kept roots; Release removed it from the old scene's roots.
}

GameObject* Engine::Find(std::string_view name) const {
    if (GameObject* o = active_->FindByName(name)) return o;
    return kept_->FindByName(name);
}

std::vector<GameObject*> Engine::FindWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    ForEachLoadedObject([&](GameObject& o) {
        if (o.tag == tag && o.activeInHierarchy()) out.push_back(&o);
    });
    return out;
}

void Engine::ForEachLoadedObject(const std::function<void(GameObject&)>& fn) const {
    active_->ForEach(fn);
    kept_->ForEach(fn);
}

// Siblings come out last first, but a parent always precedes its children; DeleteObject relies on
// that when it walks the list backwards.
std::vector<GameObject*> Engine::Subtree(GameObject& root) {
    std::vector<GameObject*> all;
    std::vector<Transform*> stack{&root.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        all.push_back(&t->gameObject());
        for (auto* k : t->Children()) stack.push_back(k);
    }
    return all;
}

void Engine::Retire(Component& c) {
    if (c.destroyed_) return;
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
    // Set before OnDestroy, which makes a second Retire do nothing. A component that never had
    // Awake gets no OnDestroy.
    c.destroyed_ = true;
    if (c.awoken_) c.OnDestroy();
    // Done after the hooks, so tasks or calls they started are stopped too.
    tasks_.StopAll(c);
    tasks_.CancelInvoke(c, "");
}

void Engine::DestroyNow(GameObject& root) {
    // Hooks first, for the whole subtree, then the objects go.
    for (GameObject* o : Subtree(root)) {
        o->destroyRequested_ = true;
        for (auto& c : o->components_) Retire(*c);
    }
    DeleteObject(root);
}

void Engine::DeleteObject(GameObject& root) {
    // Again: OnDestroy may have added children.
    std::vector<GameObject*> all = Subtree(root);
    LeavePassLists(all);
    for (GameObject* o : all) {
        for (auto& s : systems_) s->OnObjectDestroyed(*o);
        for (auto& c : o->components_) {
            c->token_->alive = false;
            if (c->startQueued_) std::erase(pendingStart_, c.get());
        }
        o->token_->alive = false;
    }
    Scene* scene = root.scene_;
    root.transform_.Detach();
    // Children first, so no object outlives its parent's storage.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        GameObject* o = *it;
        o->transform_.children_.clear();
        o->transform_.parent_ = nullptr;
        if (scene) scene->Release(*o).reset();
    }
}

void Engine::ProcessDestroys() {
    for (auto& d : delayedDestroys_)
        if (d.obj && d.due <= clock_.time) {
            d.obj->destroyRequested_ = true;
            destroyQueue_.push_back(d.obj);
            d.obj = nullptr;
        }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.obj; });
    // OnDestroy may ask for more destruction: loop until the queues are empty.
    while (!destroyQueue_.empty() || !destroyComponents_.empty()) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c || c->destroyed_) continue;
            Retire(*c);
            c->token_->alive = false;
            if (c->startQueued_) std::erase(pendingStart_, c);
            LeavePassLists(*c);
            auto& list = c->owner_->components_;
            std::erase_if(list, [c](auto& p) { return p.get() == c; });
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : objs)
            if (GameObject* o = ref.get()) DestroyNow(*o);
    }
}

// Bypasses the destroy queues. The active scene goes first, so kept objects still exist while its
// OnDestroy hooks run.
void Engine::UnloadAll() {
    auto clear = [&](Scene& s) {
        for (auto* r : s.Roots()) DestroyNow(*r);
    };
    clear(*active_);
    clear(*kept_);
    tasks_.Clear();
    pendingStart_.clear();
}

}  // namespace engine
