#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tasks/task_list.h"

namespace engine {

struct FramePhases;
struct SceneData;
struct Template;
struct AsyncRead;

/// A service that takes part in the frame loop (input, physics, tweens, drawing ...). The engine
/// calls the hooks in the order of the frame loop; systems are called in the order added.
class System {
  public:
    virtual ~System() = default;
    /// Start of the frame, before any hook: read input.
    virtual void BeginFrame() {}
    /// One fixed step of `dt` game seconds, after the components' FixedUpdate (physics step and
    /// the delivery of its contact events).
    virtual void FixedStep(float /*dt*/) {}
    /// After the tasks and delayed calls of the frame (tweens).
    virtual void AfterTasks() {}
    /// Drawing of the world, after LateUpdate.
    virtual void Render() {}
    /// The interface pass, after the components' OnGUI.
    virtual void Interface() {}
    /// Very end of the frame, after destruction and scene replacement (present the frame).
    virtual void EndFrame() {}
    /// The app went to the background (true) or came back (false), before the components hear it.
    virtual void ApplicationPaused(bool /*paused*/) {}
    /// An object is about to be deleted (its components' OnDestroy already ran).
    virtual void OnObjectDestroyed(GameObject& /*obj*/) {}
};

/// Turns scene names into built scenes: the content loader implements it.
class SceneSource {
  public:
    virtual ~SceneSource() = default;
    /// Reads and checks scene `name`; may run on a worker thread, so it touches no live object.
    /// Returns nullptr with `error` set (one line naming the file and the place) on failure.
    virtual std::shared_ptr<const SceneData> Read(const std::string& name, std::string& error) = 0;
    /// Builds what Read produced into `scene` (main thread, no hooks run yet).
    virtual bool Build(const SceneData& data, Scene& scene, std::string& error) = 0;
    /// Builds a template's objects under `parent` (or as a root of `scene`); nullptr on failure.
    virtual GameObject* BuildTemplate(const Template& t, Scene& scene, Transform* parent,
                                      std::string& error) = 0;
};

/// Progress of a scene being loaded in the background.
struct AsyncLoad {
    std::string sceneName;
    float progress = 0;  // 0..1; 1 once the scene has replaced the old one
    bool isDone = false;
    bool failed = false;
};

/// The frame loop, the scenes and the scene objects. One engine is current at a time (tests
/// make their own); components reach it through `Engine::Get()` and the static accessors of
/// Time, Random and the services.
///
/// Frame order: BeginFrame (input); pending Start; fixed steps (FixedUpdate, then the systems'
/// FixedStep); Update; tasks and named delayed calls; AfterTasks (tweens); LateUpdate; Render;
/// OnGUI and Interface; end-of-frame destruction; scene replacement; EndFrame. A held frame
/// (HoldGame) keeps only BeginFrame, Render, OnGUI and Interface, destruction and EndFrame.
class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The current engine (the last one made that is still alive).
    static Engine& Get();
    /// True while an engine exists.
    static bool Exists();

    /// Runs one frame of `realDelta` real seconds.
    void Tick(float realDelta);

    // Systems
    /// Adds a service to the frame loop; the engine owns it.
    template <class T>
    T& AddSystem(std::unique_ptr<T> s) {
        T& ref = *s;
        systems_.push_back(std::move(s));
        return ref;
    }
    /// The first system of type T, or nullptr.
    template <class T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Objects
    /// Makes an empty active object, as a root of the active scene or a child of `parent`.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Copies a template into the active scene at `position` and `rotation` (degrees), under
    /// `parent` if given; Awake runs at once when it is active. nullptr (logged) on failure.
    GameObject* Instantiate(const Template& t, Vec3 position, float rotation = 0,
                            Transform* parent = nullptr);
    /// Destroys `obj` and its children at the end of the frame, or after `delay` game seconds.
    void Destroy(GameObject* obj, float delay = 0);
    /// Destroys one component at the end of the frame.
    void Destroy(Component* c);
    /// Keeps a root object (and its children) alive across scene loads.
    void DontDestroyOnLoad(GameObject& obj);
    /// The first active object named `name` in the loaded scenes (keep-across-loads last).
    GameObject* Find(std::string_view name) const;
    /// Every active object with tag `tag`.
    std::vector<GameObject*> FindWithTag(std::string_view tag) const;
    /// Every live component of type T in the loaded scenes (inactive ones with `includeInactive`).
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachLoadedObject([&](GameObject& o) {
            if (!includeInactive && !o.activeInHierarchy()) return;
            for (auto* c : o.GetComponents<T>()) out.push_back(c);
        });
        return out;
    }
    /// The first live component of type T in the loaded scenes, or nullptr.
    template <class T>
    T* FindObjectOfType() const {
        auto all = FindObjectsOfType<T>();
        return all.empty() ? nullptr : all.front();
    }
    /// Calls `fn` for every object of the loaded scenes.
    void ForEachLoadedObject(const std::function<void(GameObject&)>& fn) const;

    // Scenes
    /// The scene list from content: index = scene number.
    void SetSceneList(std::vector<std::string> names) { sceneList_ = std::move(names); }
    const std::vector<std::string>& SceneList() const { return sceneList_; }
    /// Number of `name` in the scene list, or -1.
    int SceneIndex(std::string_view name) const;
    /// Where scenes come from.
    void SetSceneSource(std::shared_ptr<SceneSource> src) { source_ = std::move(src); }
    SceneSource* sceneSource() const { return source_.get(); }
    /// Replaces the current scene by scene number `index` at the end of this frame (at once,
    /// if no frame is running). Returns false for an unknown number.
    bool LoadScene(int index);
    /// Replaces the current scene by the scene named `name`, likewise.
    bool LoadScene(const std::string& name);
    /// Reads scene `name` on a worker thread and replaces the current scene at the end of the
    /// first frame after it is ready.
    std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name);
    /// The active scene (the last one loaded); an empty scene before any load.
    Scene& ActiveScene() const { return *active_; }
    /// The scene that holds the objects kept across loads.
    Scene& KeptScene() const { return *kept_; }
    /// The first load error met (content errors stop the game): empty while all is well.
    const std::string& FatalError() const { return fatalError_; }
    /// Records a fatal error (logged once); the app exits non-zero when it sees one.
    void SetFatalError(std::string message);

    // Time and tasks
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    TaskList& tasks() { return tasks_; }
    /// Headless runs set this: a background load is waited for at the end of the frame that asked
    /// for it, so a run does the same thing every time.
    bool waitForBackgroundLoads = false;
    /// When set, each Tick writes where its time went here (the bench sets it; null costs nothing).
    FramePhases* phaseTimes = nullptr;
    /// Most fixed steps run in one frame (more are dropped, so a slow frame is no spiral).
    int maxFixedStepsPerFrame = 8;

    /// Tells the systems, then every started active component, that the window gained or lost
    /// the focus (OnApplicationFocus). Repeats of the same state are dropped.
    void SendApplicationFocus(bool hasFocus);
    /// Tells the systems, then every started active component, that the app went to the
    /// background or came back (OnApplicationPause). Repeats of the same state are dropped.
    void SendApplicationPause(bool paused);
    /// True while the app is in the background.
    bool applicationPaused() const { return appPaused_; }

    /// Holds the game while something covers the whole screen (a full-screen advert). A held
    /// frame still collects input and runs the systems' frame starts (the interface takes presses,
    /// adverts advance), draws and ends, but game time and the real time of tasks and tweens
    /// (Time::realPlayTime) stand still, and no Start, FixedUpdate, Update, LateUpdate, task,
    /// delayed call, tween or scene replacement runs, so nothing of the game moves or reads input.
    /// Whether a frame is held is decided at its start. Holds nest: every HoldGame(true) needs
    /// its HoldGame(false); a release without a hold is ignored.
    void HoldGame(bool hold);
    /// True while a hold is on.
    bool gameHeld() const { return holds_ > 0; }

    /// Calls the lifecycle hooks for an object that just became active in the hierarchy.
    void Activate(GameObject& obj);
    /// Calls OnDisable for an object that just became inactive in the hierarchy.
    void Deactivate(GameObject& obj);
    /// Runs Awake (and OnEnable) for a freshly attached component of an active object.
    void AwakeComponent(Component& c);
    /// Deletes everything at once (test teardown, app exit): OnDestroy runs for every component.
    void UnloadAll();

  private:
    void RunPendingStarts();
    void FixedSteps();
    template <class Fn>
    void ForEachComponent(unsigned pass, Fn&& fn);
    // The components of the loaded scenes whose type has the hook of `pass` (one bit), in scene
    // order, whatever their state; gathered again when the scene order changed.
    const std::vector<Component*>& PassMembers(unsigned pass);
    // Takes the components of `objects` out of the pass lists before they are freed.
    void LeavePassLists(const std::vector<GameObject*>& objects);
    void LeavePassLists(Component& c);
    void ProcessDestroys();
    void ApplySceneLoad();
    bool ReplaceScene(const std::string& name, int index, const SceneData* data);
    void DestroyNow(GameObject& obj);
    // `root` and every object below it, parents before children.
    static std::vector<GameObject*> Subtree(GameObject& root);
    // Runs a component's last hooks (OnDisable, OnDestroy) and stops its tasks and calls.
    void Retire(Component& c);
    void DeleteObject(GameObject& obj);
    void SetFatalOnce(const std::string& msg);

    Clock clock_;
    TaskList tasks_;
    std::vector<std::unique_ptr<System>> systems_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> kept_;
    std::vector<std::string> sceneList_;
    std::shared_ptr<SceneSource> source_;
    std::vector<Component*> pendingStart_;
    struct DelayedDestroy {
        Ref<GameObject> obj;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponents_;
    struct PendingLoad {
        std::string name;
        int index = -1;
        std::shared_ptr<const SceneData> data;
        std::shared_ptr<AsyncLoad> async;
        std::shared_ptr<AsyncRead> read;
    };
    std::vector<PendingLoad> pendingLoads_;
    std::string fatalError_;
    bool inFrame_ = false;
    bool appFocused_ = true, appPaused_ = false;
    int holds_ = 0;
    double fixedAccumulator_ = 0;
    std::vector<Component*> passBuffer_;
    static constexpr int kPassCount = 4;
    std::vector<Component*> passLists_[kPassCount];
    unsigned long long passListsVersion_ = 0;
    bool passListsBuilt_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace engine
