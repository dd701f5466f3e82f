// Tweens: chains through completion callbacks, clocks, loops, pausing and dying targets.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::Vec3;

class TweenTest : public ::testing::Test {
  protected:
    // Runs before each test on a fresh engine, so the tweens made in the test have a system that
    // moves them on each tick.
    void SetUp() override { engine::AddTweenSystem(engine); }
    void TearDown() override {
        // These defaults are static and outlive the fixture, so a test that changed them would
        // otherwise pass its choice on to the next.
        Tween::defaultEase = Ease::OutQuad;
        Tween::defaultLoopType = LoopType::Yoyo;
    }
    void Run(float seconds, float dt = 1.0f / 60) {
        // Ticks whole frames, so a time that is no multiple of dt is rounded up. The small margin
        // absorbs rounding in the sum: 0.25 s at 60 frames a second gives 15 ticks, not a stray
        // sixteenth.
        for (float t = 0; t < seconds - 1e-6f; t += dt) engine.Tick(dt);
    }
    // The member has the name of the namespace, yet engine::X still works inside the tests, since
    // lookup before :: considers only namespaces and types.
    engine::Engine engine;
};

TEST_F(TweenTest, ChainMovesThenFadesThroughCompletionAndLandsExactly) {
    engine::GameObject& obj = engine.CreateObject("banner");
    obj.transform().SetPosition({0.1f, 0.2f, 0});
    auto& sprite = obj.AddComponent<engine::SpriteRenderer>();
    std::vector<std::string> steps;
    // OutBack goes past its target on the way, so the exact comparison in the callback shows that
    // the final position is set before the callback runs. The lambdas capture locals by reference,
    // which holds because the engine ticks only while this test is running.
    Tween::Move(obj, {0.7f, -3.3f, 0}, 0.35f).SetEase(Ease::OutBack).OnComplete([&] {
        steps.push_back("moved");
        EXPECT_EQ(obj.transform().Position(), (Vec3{0.7f, -3.3f, 0}));
        Tween::Alpha(sprite, 0.75f, 0.1f).OnComplete([&] { steps.push_back("faded"); });
    });

    engine.Tick(1.0f / 60);
    Vec3 early = obj.transform().Position();
    EXPECT_GT(early.x, 0.1f);
    EXPECT_LT(early.x, 0.7f);
    int frames = 1;
    // The limit on frames keeps a chain that never completes from hanging the test; the count
    // below then fails instead.
    while (steps.empty() && frames < 100) {
        engine.Tick(1.0f / 60);
        ++frames;
    }
    // 0.35 s at 60 frames a second is 21 ticks, counting the one before the loop.
    EXPECT_EQ(frames, 21);            // 0.35 s
    EXPECT_EQ(sprite.color.a, 1.0f);  // the fade starts counting in the frame it was made
    Run(0.1f);
    EXPECT_EQ(steps, (std::vector<std::string>{"moved", "faded"}));
    EXPECT_EQ(sprite.color.a, 0.75f);
    EXPECT_EQ(obj.transform().Position(), (Vec3{0.7f, -3.3f, 0}));
    EXPECT_FALSE(Tween::IsTweening(obj));
}

TEST_F(TweenTest, GameTimeTweenStandsStillAtTimeScaleZeroRealTimeTweenGoesOn) {
    engine::GameObject& game = engine.CreateObject("game");
    engine::GameObject& menu = engine.CreateObject("menu");
    auto& cam = game.AddComponent<engine::Camera>();
    bool menuDone = false;
    Tween::OrthoSize(cam, 7, 1.0f).SetEase(Ease::Linear);
    // SetUpdate(true) puts this tween on real time, while the camera tween above stays on game
    // time.
    Tween::MoveLocal(menu, {0, -529, 0}, 0.5f).SetUpdate(true).OnComplete([&] { menuDone = true; });
    Run(0.25f);
    float sizeAtPause = cam.orthographicSize;
    // A quarter of the way from 5 to 7 is 5 + 2 * 0.25 = 5.5. The start value is the size the
    // camera has when it is created.
    EXPECT_NEAR(sizeAtPause, 5.5f, 0.05f);

    engine.clock().timeScale = 0;
    // The menu tween has now run 0.25 + 0.5 s of real time, more than its 0.5 s. The camera must
    // not move at all, hence the exact comparison.
    Run(0.5f);
    EXPECT_EQ(cam.orthographicSize, sizeAtPause);
    EXPECT_TRUE(menuDone);
    EXPECT_EQ(menu.transform().LocalPosition(), (Vec3{0, -529, 0}));

    engine.clock().timeScale = 1;
    // Game time adds up to 0.25 + 0.8 = 1.05 s, just past the full second the camera tween needs.
    Run(0.8f);
    EXPECT_EQ(cam.orthographicSize, 7.0f);
}

TEST_F(TweenTest, PausingATargetHoldsOnlyItsTweensUntilPlay) {
    engine::GameObject& coin = engine.CreateObject("largeCoin");
    engine::GameObject& other = engine.CreateObject("other");
    Tween::Move(coin, {0, 2, 0}, 1.0f).SetEase(Ease::Linear);
    Tween::Scale(coin, 2.0f, 1.0f).SetEase(Ease::Linear);
    Tween::Move(other, {0, 2, 0}, 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    // Pause returns how many tweens it held, here the move and the scale.
    EXPECT_EQ(Tween::Pause(coin), 2);
    // A paused tween still counts as tweening, unless the second argument asks for those that are
    // playing.
    EXPECT_TRUE(Tween::IsTweening(coin));
    EXPECT_FALSE(Tween::IsTweening(coin, true));
    float held = coin.transform().Position().y;
    Run(0.5f);
    EXPECT_EQ(coin.transform().Position().y, held);
    // The scale stopped halfway from 1 to 2, at 1.5, while the other object used the same half
    // second to finish.
    EXPECT_NEAR(coin.transform().LocalScale().x, 1.5f, 1e-5f);
    EXPECT_EQ(other.transform().Position().y, 2.0f);

    EXPECT_EQ(Tween::Play(coin), 2);
    Run(0.5f);
    EXPECT_EQ(coin.transform().Position().y, 2.0f);  // the paused time was not counted
    EXPECT_EQ(coin.transform().LocalScale(), (Vec3{2, 2, 2}));
}

// The large coin loops without naming a type: the default is Yoyo.
TEST_F(TweenTest, EndlessDefaultLoopBobsBetweenStartAndTargetAndNeverCompletes) {
    engine::GameObject& coin = engine.CreateObject("largeCoin");
    coin.transform().SetPosition({3, 1, 0});
    bool completed = false;
    Tween::Move(coin, {3, 2, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] {
        completed = true;
    });
    const float dt = 0.05f;
    // Both start outside the range of the motion, so the first frame replaces them.
    float lo = 10, hi = -10;
    for (int frame = 1; frame <= 200; ++frame) {
        engine.Tick(dt);
        float y = coin.transform().Position().y;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
        // One trip up and down takes 1 s, or 20 ticks, so 200 ticks cover ten of them. At frame 5
        // the phase is 0.25 and y is 1.5 going up; at frame 15 it is 0.75 and y is 1.5 coming
        // down. Where rounding puts a phase just under 1 instead of at 0, both branches still give
        // about 1.
        float phase = std::fmod(static_cast<float>(frame) * dt, 1.0f);  // 0.5 s up, 0.5 s down
        float expected = phase <= 0.5f ? 1 + phase / 0.5f : 2 - (phase - 0.5f) / 0.5f;
        ASSERT_NEAR(y, expected, 1e-3f) << "frame " << frame;
    }
    EXPECT_NEAR(lo, 1, 1e-3f);
    EXPECT_NEAR(hi, 2, 1e-3f);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(Tween::IsTweening(coin));
}

TEST_F(TweenTest, FiniteLoopsOfEachTypeEndWhereTheirLastRoundEnds) {
    // The end is the x expected for a move from 0 to 1. Restart ends at 1 after any round, Yoyo
    // ends at 0 after an even number and at 1 after an odd one, and Incremental goes on from where
    // the last round stopped, reaching 3 after three.
    struct Case {
        LoopType type;
        int loops;
        float end;
    };
    for (Case c : {Case{LoopType::Restart, 3, 1}, Case{LoopType::Yoyo, 2, 0}, Case{LoopType::Yoyo, 3, 1},
                   Case{LoopType::Incremental, 3, 3}}) {
        engine::GameObject& obj = engine.CreateObject("looper");
        int done = 0;
        std::vector<float> atRoundEnds;
        Tween::MoveLocal(obj, {1, 0, 0}, 0.2f)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++done; });
        // Three rounds of 0.2 s need 12 ticks. The spare ones show that the object then stays put
        // and that completion is reported once, not once per round.
        for (int frame = 1; frame <= 20; ++frame) {
            engine.Tick(0.05f);
            // A round is four ticks, so this samples the tick before each round ends and avoids
            // the boundary, where rounding could fall either way. Entry 1 is frame 7, at 0.35 s:
            // one full round plus 3/4 gives 1.75.
            if (frame % 4 == 3) atRoundEnds.push_back(obj.transform().LocalPosition().x);
        }
        EXPECT_EQ(done, 1) << static_cast<int>(c.type);
        EXPECT_EQ(obj.transform().LocalPosition().x, c.end) << static_cast<int>(c.type);
        if (c.type == LoopType::Incremental) {
            EXPECT_NEAR(atRoundEnds[1], 1.75f, 1e-4f);  // 3/4 into round 2
        }
        // The callback refers to a counter that lives for this pass only, so the object and any
        // tween left on it go before the next case.
        engine.Destroy(&obj);
    }
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenTheDelayEnds) {
    engine::GameObject& obj = engine.CreateObject("hitImage");
    Tween::Move(obj, {0, 1, 0}, 0.2f).SetDelay(0.5f).SetEase(Ease::Linear);
    Run(0.3f);
    EXPECT_EQ(obj.transform().Position(), (Vec3{}));
    obj.transform().SetPosition({0, -1, 0});  // moved by the game while the tween waits
    Run(0.25f);
    // After 0.55 s the tween is 0.05 s into its 0.2 s, a quarter of the way from -1 to 1: -1 + 2 *
    // 0.25 = -0.5. With the start read at creation it would be at 0.25.
    EXPECT_NEAR(obj.transform().Position().y, -0.5f, 1e-3f);
    Run(0.2f);
    EXPECT_EQ(obj.transform().Position().y, 1.0f);
}

TEST_F(TweenTest, KillingByObjectWithAndWithoutCompletion) {
    engine::GameObject& obj = engine.CreateObject("badge");
    int calls = 0;
    Tween::Scale(obj, 1.25f, 1.0f).OnComplete([&] { ++calls; });
    Run(0.1f);
    // Killing with completion jumps to the target and calls back at once, with no further tick.
    // The return value is the number of tweens killed.
    EXPECT_EQ(Tween::Kill(obj, true), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(obj.transform().LocalScale(), (Vec3{1.25f, 1.25f, 1.25f}));

    Tween::Scale(obj, 0.0f, 1.0f).OnComplete([&] { ++calls; });
    Run(0.1f);
    EXPECT_EQ(Tween::Kill(obj), 1);
    // Without completion the scale stays wherever the last tick left it. The long run afterwards
    // would reveal a tween that was still alive.
    Vec3 left = obj.transform().LocalScale();
    Run(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(obj.transform().LocalScale(), left);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweensWithoutCallingBack) {
    engine::GameObject& coin = engine.CreateObject("coin");
    auto& sprite = coin.AddComponent<engine::SpriteRenderer>();
    engine::GameObject& holder = engine.CreateObject("holder");
    int calls = 0;
    Tween::Move(coin, {0, 1, 0}, 0.5f).OnComplete([&] { ++calls; });
    // This tween's target is a component, not the object, and must end when the object that owns
    // it is destroyed.
    Tween::Alpha(sprite, 0, 0.5f).OnComplete([&] { ++calls; });
    auto linked = Tween::Value(0, 1, 0.5f, [&](float v) { holder.transform().SetPosition({v, 0, 0}); });
    // A value tween knows only its setter, so the link is what ties it to the holder. The setter
    // captures the holder by reference and must not run once the holder is gone.
    linked.SetLink(holder).OnComplete([&] { ++calls; });
    Run(0.2f);
    engine.Destroy(&coin);
    engine.Destroy(&holder);
    Run(1.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(linked.IsActive());
    // The system must have let go of all three tweens, not merely stopped calling them back.
    EXPECT_EQ(engine.GetSystem<engine::TweenSystem>()->ActiveCount(), 0);
}

TEST_F(TweenTest, InterfaceFillAndFadeReachTheirTargets) {
    engine::GameObject& bar = engine.CreateObject("experienceBar");
    auto& fill = bar.AddComponent<engine::Image>();
    fill.fillAmount = 0.2f;
    auto& caption = bar.AddComponent<engine::Text>();
    caption.color.a = 0;
    // Fill and Color below run on the same image at once, but change different fields, so neither
    // may end or disturb the other.
    Tween::Fill(fill, 0.9f, 1.35f);
    Tween::Fade(caption, 1, 0.35f);
    Tween::Color(fill, {1, 0, 0, 0.5f}, 0.35f);
    Run(0.2f);
    EXPECT_GT(fill.fillAmount, 0.2f);
    EXPECT_LT(fill.fillAmount, 0.9f);
    // Makes 1.4 s in all, just over the 1.35 s of the slowest tween.
    Run(1.2f);
    EXPECT_EQ(fill.fillAmount, 0.9f);
    EXPECT_EQ(caption.color.a, 1.0f);
    EXPECT_EQ(fill.color, (engine::Color{1, 0, 0, 0.5f}));
}

TEST_F(TweenTest, HandleOfAFinishedTweenIsInert) {
    engine::GameObject& obj = engine.CreateObject("obj");
    auto h = Tween::ScaleX(obj, 0.7f, 0.1f);
    Run(0.2f);
    EXPECT_FALSE(h.IsActive());
    // The tween has ended, so calls on its handle must do nothing: no new loops, no delay and no
    // callback, even when killed with completion. The callback fails the test if it ever runs.
    h.SetLoops(-1).SetDelay(1).OnComplete([] { FAIL(); });
    h.Kill(true);
    Run(0.2f);
    EXPECT_EQ(obj.transform().LocalScale(), (Vec3{0.7f, 1, 1}));
}

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Covers the values from 0 up to OutElastic, so an ease placed after it in the enum is not
    // tested until this bound moves.
    for (int i = 0; i <= static_cast<int>(Ease::OutElastic); ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_EQ(engine::Evaluate(e, 0), 0.0f) << engine::EaseName(e);
        EXPECT_EQ(engine::Evaluate(e, 1), 1.0f) << engine::EaseName(e);
        // Times outside 0 to 1 are held to the nearest end, so a step past the end of a tween
        // still gives exactly 1.
        EXPECT_EQ(engine::Evaluate(e, -0.5f), 0.0f) << engine::EaseName(e);
        EXPECT_EQ(engine::Evaluate(e, 2), 1.0f) << engine::EaseName(e);
        // Going to the name and back gives the same ease only if no two eases share a name.
        EXPECT_EQ(engine::EaseFromName(engine::EaseName(e)), e);
    }
}

TEST(EaseTest, KnownMidpointsAndOvershoot) {
    EXPECT_FLOAT_EQ(engine::Evaluate(Ease::Linear, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(engine::Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(engine::Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(engine::Evaluate(Ease::InOutQuad, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(engine::Evaluate(Ease::InCubic, 0.5f), 0.125f);
    EXPECT_FLOAT_EQ(engine::Evaluate(Ease::OutCubic, 0.5f), 0.875f);
    EXPECT_FLOAT_EQ(engine::Evaluate(Ease::InOutSine, 0.5f), 0.5f);
    // The first arc of the bounce is 7.5625 * t * t, and 2.75 squared is 7.5625, so at t = 1 /
    // 2.75 it touches 1 for the first time.
    EXPECT_NEAR(engine::Evaluate(Ease::OutBounce, 1 / 2.75f), 1.0f, 1e-5f);
    // These curves leave the range 0 to 1 on the way, so tweened values may pass their start or
    // target before they settle.
    EXPECT_LT(engine::Evaluate(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(engine::Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_GT(engine::Evaluate(Ease::OutElastic, 0.1f), 1.0f);
}

}  // namespace
