/*
 * Builds the tweens behind the Tween calls, each pairing a getter and setter with a target value.
 * The public calls go through OfObject or OfComponent, or straight to Start for plain values, and
 * Start hands a filled ValueTween to the tween system. The system then drives it: Capture once
 * after the delay, Apply as time advances, Increment between incremental rounds. The transform and
 * component setters hold raw pointers, so the subject token must belong to what they point to: the
 * system checks it before calling them.
 */
#include "engine/tween/tween.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine {

namespace {

// ValueTween::Increment picks Add and Sub by overload, so a new value type V needs its own pair
// here, besides a Lerp.
float Add(float a, float b) {
    return a + b;
}
float Sub(float a, float b) {
    return a - b;
}
Vec3 Add(Vec3 a, Vec3 b) {
    return a + b;
}
Vec3 Sub(Vec3 a, Vec3 b) {
    return a - b;
}
engine::Color Add(engine::Color a, engine::Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
// Channels are not clamped: a fade from alpha 1 to 0 has a change of -1, which clamping would
// lose.
engine::Color Sub(engine::Color a, engine::Color b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}

// A tween of one value of type V, read and written through two functions.
template <class V>
struct ValueTween : TweenState {
    std::function<V()> get;  // null: `from` is fixed
    std::function<void(V)> set;
    V from{}, to{};

    void Capture() override {
        if (get) from = get();
    }
    void Apply(float k) override {
        // The ends are written exactly, so a finished tween leaves its target value.
        if (k == 0)
            set(from);
        else if (k == 1)
            set(to);
        else
            set(Lerp(from, to, k));
    }
    // The change is taken before from is overwritten. From 0 to 10, the rounds run 0 to 10, 10 to
    // 20, 20 to 30.
    void Increment() override {
        V change = Sub(to, from);
        from = to;
        to = Add(to, change);
    }
};

TweenSystem* Tweens() {
    if (!Engine::Exists()) return nullptr;
    return Engine::Get().GetSystem<TweenSystem>();
}

template <class V>
TweenHandle Start(GameObject* owner, const std::shared_ptr<LifeToken>& subject, std::function<V()> get,
                  std::function<void(V)> set, V from, V to, float seconds) {
    TweenSystem* sys = Tweens();
    if (!sys) {
        // A static in a template is separate for each V, so float, Vec3 and Color tweens each log
        // this once.
        static bool warned = false;
        if (!warned) Log::Error("tween started without a tween system: nothing will move");
        warned = true;
        // The empty handle lets chained setters run and do nothing.
        return {};
    }
    auto t = std::make_shared<ValueTween<V>>();
    // target serves the by-object calls such as Pause; subject decides whether the tween may go
    // on. They differ for component tweens.
    if (owner) t->target = owner->SelfRef();
    t->subject = subject;
    // A negative time becomes 0, and a single round of length 0 jumps to its end on the first step
    // that sees time pass after any delay.
    t->duration = std::max(0.0f, seconds);
    // Defaults are copied now, so changing them later leaves this tween as it is.
    t->ease = Tween::defaultEase;
    t->loopType = Tween::defaultLoopType;
    t->get = std::move(get);
    t->set = std::move(set);
    t->from = from;
    t->to = to;
    return sys->Add(std::move(t));
}

template <class V>
TweenHandle OfObject(GameObject& obj, std::function<V()> get, std::function<void(V)> set, V to,
                     float seconds) {
    // V{} only fills the slot for from: Capture replaces it with the getter's value before the
    // first Apply.
    return Start<V>(&obj, obj.Token(), std::move(get), std::move(set), V{}, to, seconds);
}

template <class V>
TweenHandle OfComponent(Component& c, std::function<V()> get, std::function<void(V)> set, V to,
                        float seconds) {
    // The component's token ends the tween when the component goes, even if its object lives on,
    // while pausing and killing still go by the object.
    return Start<V>(&c.gameObject(), c.Token(), std::move(get), std::move(set), V{}, to, seconds);
}

}  // namespace

// ---- transforms ------------------------------------------------------------------------------

TweenHandle Tween::Move(GameObject& obj, Vec3 to, float seconds) {
    Transform* t = &obj.transform();
    return OfObject<Vec3>(
        obj, [t] { return t->Position(); }, [t](Vec3 v) { t->SetPosition(v); }, to, seconds);
}

TweenHandle Tween::MoveLocal(GameObject& obj, Vec3 to, float seconds) {
    Transform* t = &obj.transform();
    return OfObject<Vec3>(
        obj, [t] { return t->LocalPosition(); }, [t](Vec3 v) { t->SetLocalPosition(v); }, to, seconds);
}

TweenHandle Tween::Scale(GameObject& obj, Vec3 to, float seconds) {
    Transform* t = &obj.transform();
    return OfObject<Vec3>(
        obj, [t] { return t->LocalScale(); }, [t](Vec3 v) { t->SetLocalScale(v); }, to, seconds);
}

TweenHandle Tween::Scale(GameObject& obj, float to, float seconds) {
    return Scale(obj, Vec3{to, to, to}, seconds);
}

TweenHandle Tween::ScaleX(GameObject& obj, float to, float seconds) {
    Transform* t = &obj.transform();
    return OfObject<float>(
        obj, [t] { return t->LocalScale().x; },
        [t](float v) {
            // Reads the scale afresh on each write, so a ScaleY tween can run on the same object
            // without either undoing the other.
            Vec3 s = t->LocalScale();
            t->SetLocalScale({v, s.y, s.z});
        },
        to, seconds);
}

TweenHandle Tween::ScaleY(GameObject& obj, float to, float seconds) {
    Transform* t = &obj.transform();
    return OfObject<float>(
        obj, [t] { return t->LocalScale().y; },
        [t](float v) {
            Vec3 s = t->LocalScale();
            t->SetLocalScale({s.x, v, s.z});
        },
        to, seconds);
}

// Plain interpolation of degrees, not the shortest way round: from 350 to 10 it turns back through
// 180.
TweenHandle Tween::Rotate(GameObject& obj, float degrees, float seconds) {
    Transform* t = &obj.transform();
    return OfObject<float>(
        obj, [t] { return t->Rotation(); }, [t](float v) { t->SetRotation(v); }, degrees, seconds);
}

// ---- colours and sizes -----------------------------------------------------------------------

TweenHandle Tween::Alpha(SpriteRenderer& r, float alpha, float seconds) {
    // Only alpha is written. A Color tween on the same sprite also writes alpha, and the one added
    // later wins, since the system steps tweens in the order they were added.
    SpriteRenderer* p = &r;
    return OfComponent<float>(
        r, [p] { return p->color.a; }, [p](float v) { p->color.a = v; }, alpha, seconds);
}

TweenHandle Tween::Alpha(Graphic& g, float alpha, float seconds) {
    Graphic* p = &g;
    return OfComponent<float>(
        g, [p] { return p->color.a; }, [p](float v) { p->color.a = v; }, alpha, seconds);
}

TweenHandle Tween::Color(SpriteRenderer& r, engine::Color to, float seconds) {
    SpriteRenderer* p = &r;
    return OfComponent<engine::Color>(
        r, [p] { return p->color; }, [p](engine::Color v) { p->color = v; }, to, seconds);
}

TweenHandle Tween::Color(Graphic& g, engine::Color to, float seconds) {
    Graphic* p = &g;
    return OfComponent<engine::Color>(
        g, [p] { return p->color; }, [p](engine::Color v) { p->color = v; }, to, seconds);
}

TweenHandle Tween::Fill(Image& image, float to, float seconds) {
    Image* p = &image;
    return OfComponent<float>(
        image, [p] { return p->fillAmount; }, [p](float v) { p->fillAmount = v; }, to, seconds);
}

TweenHandle Tween::OrthoSize(Camera& camera, float to, float seconds) {
    Camera* p = &camera;
    return OfComponent<float>(
        camera, [p] { return p->orthographicSize; }, [p](float v) { p->orthographicSize = v; }, to, seconds);
}

// ---- plain values ----------------------------------------------------------------------------

TweenHandle Tween::Value(float from, float to, float seconds, std::function<void(float)> set) {
    // With null owner, subject and getter, no object finds or ends this tween until SetLink, and
    // from stays fixed.
    return Start<float>(nullptr, nullptr, nullptr, std::move(set), from, to, seconds);
}

TweenHandle Tween::Value(GameObject& owner, float from, float to, float seconds,
                         std::function<void(float)> set) {
    return Start<float>(&owner, owner.Token(), nullptr, std::move(set), from, to, seconds);
}

TweenHandle Tween::To(GameObject& owner, std::function<float()> get, std::function<void(float)> set, float to,
                      float seconds) {
    // Only owner is watched; any other object that get or set touches needs SetLink.
    return OfObject<float>(owner, std::move(get), std::move(set), to, seconds);
}

TweenHandle Tween::To(GameObject& owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                      float seconds) {
    return OfObject<Vec3>(owner, std::move(get), std::move(set), to, seconds);
}

TweenHandle Tween::To(GameObject& owner, std::function<engine::Color()> get,
                      std::function<void(engine::Color)> set, engine::Color to, float seconds) {
    return OfObject<engine::Color>(owner, std::move(get), std::move(set), to, seconds);
}

// ---- by object -------------------------------------------------------------------------------

int Tween::Pause(GameObject& obj) {
    return Tweens() ? Tweens()->Pause(obj) : 0;
}
int Tween::Play(GameObject& obj) {
    return Tweens() ? Tweens()->Play(obj) : 0;
}
int Tween::Kill(GameObject& obj, bool complete) {
    // Tweens started by completion callbacks are neither ended nor counted.
    return Tweens() ? Tweens()->Kill(obj, complete) : 0;
}
bool Tween::IsTweening(GameObject& obj, bool playingOnly) {
    return Tweens() && Tweens()->IsTweening(obj, playingOnly);
}

}  // namespace engine
