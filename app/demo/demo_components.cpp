// Components of the engine demonstration scene: each shows one engine service at work, and
// writes what it saw into a text and the run report.
#include "app/demo/demo_components.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/run_report.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"

namespace app {

/// Counts how often something enters this object's trigger and shows the count.
class DemoTriggerCounter : public engine::Component {
  public:
    engine::Ref<engine::Text> label;  ///< where the count is shown
    int entries = 0;

    void OnTriggerEnter2D(engine::Collider2D& other) override {
        ++entries;
        if (label) label->text = "Trigger entries: " + std::to_string(entries);
        engine::RunReport::Section("demo")["triggerEntries"] = entries;
        engine::RunReport::Section("demo")["lastEntered"] = other.gameObject().name;
    }
};

/// Moves its sprite to `target`, then fades it to `alpha`, then scales it: a chain of tweens.
class DemoTweenChain : public engine::Component {
  public:
    engine::Vec3 target{0, 0, 0};
    float alpha = 0.35f;
    float seconds = 0.6f;
    int finished = 0;

    void Start() override {
        auto* sprite = gameObject().GetComponent<engine::SpriteRenderer>();
        engine::Tween::Move(gameObject(), target, seconds)
            .SetEase(engine::Ease::InOutQuad)
            .OnComplete([this, sprite] {
                ++finished;
                if (!sprite) return;
                engine::Tween::Alpha(*sprite, alpha, seconds).OnComplete([this] {
                    ++finished;
                    engine::Tween::Scale(gameObject(), 1.4f, seconds)
                        .SetEase(engine::Ease::OutBack)
                        .OnComplete([this] {
                            ++finished;
                            engine::RunReport::Section("demo")["tweenStepsFinished"] = finished;
                        });
                });
            });
    }
};

/// A button handler that counts clicks into a text.
class DemoClickCounter : public engine::Component {
  public:
    engine::Ref<engine::Text> label;
    int clicks = 0;

    void Clicked() {
        ++clicks;
        if (label) label->text = "Clicks: " + std::to_string(clicks);
        engine::RunReport::Section("demo")["clicks"] = clicks;
    }
};

/// Moves its object round a circle (the trail behind it shows the path).
class DemoCircler : public engine::Component {
  public:
    engine::Vec3 centre{0, 0, 0};
    float radius = 1;
    float turnsPerSecond = 0.5f;

    void Update() override {
        float a = static_cast<float>(engine::Time::time()) * turnsPerSecond * 2 * engine::kPi;
        transform().SetPosition(centre + engine::Vec3{radius * std::cos(a), radius * std::sin(a), 0});
    }
};

/// Shows the frame count in a text.
class DemoFrameCounter : public engine::Component {
  public:
    engine::Ref<engine::Text> label;
    void Update() override {
        if (label) label->text = "Frame " + std::to_string(engine::Time::frameCount());
    }
};

BRAMBLE_COMPONENT(DemoTriggerCounter) {
    r.Field("label", &DemoTriggerCounter::label);
}
BRAMBLE_COMPONENT(DemoTweenChain) {
    r.Field("target", &DemoTweenChain::target)
        .Field("alpha", &DemoTweenChain::alpha)
        .Field("seconds", &DemoTweenChain::seconds);
}
BRAMBLE_COMPONENT(DemoClickCounter) {
    r.Field("label", &DemoClickCounter::label).Method("Clicked", &DemoClickCounter::Clicked);
}
BRAMBLE_COMPONENT(DemoCircler) {
    r.Field("centre", &DemoCircler::centre)
        .Field("radius", &DemoCircler::radius)
        .Field("turnsPerSecond", &DemoCircler::turnsPerSecond);
}
BRAMBLE_COMPONENT(DemoFrameCounter) {
    r.Field("label", &DemoFrameCounter::label);
}

void RegisterDemoComponents() {
    BRAMBLE_REGISTER(DemoTriggerCounter);
    BRAMBLE_REGISTER(DemoTweenChain);
    BRAMBLE_REGISTER(DemoClickCounter);
    BRAMBLE_REGISTER(DemoCircler);
    BRAMBLE_REGISTER(DemoFrameCounter);
}

}  // namespace app
