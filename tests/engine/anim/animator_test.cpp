// Animation controllers: parameters drive states, triggers are used up, clips pose children,
// the default pose comes back on Rebind, and a disabled animator holds still.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/anim/register_anim.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/field_traits.h"
#include "engine/fx/sprite_mesh_part.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace {

using engine::Animator;
using engine::Vec3;

// A runner: bools and a trigger, a looping run with a swinging arm, a one-shot jump that lifts
// the body, a fall after the jump's end, a rebound reachable from any state that changes the face.
constexpr const char* kCharacter = R"({
  "parameters": {"isOnGround": {"type": "bool", "default": true}, "isTakeOff": "trigger",
                 "isRebound": "bool", "speed": {"type": "float", "default": 1}},
  "defaultState": "brambleRunningAnimation",
  "states": {"brambleRunningAnimation": {"clip": "run"}, "jump": {"clip": "jump"}, "fall": {},
             "reboundAnimation": {"clip": "rebound"}},
  "transitions": [
    {"from": "brambleRunningAnimation", "to": "jump", "conditions": [["isTakeOff"]]},
    {"from": "jump", "to": "fall", "exitTime": 1},
    {"from": "fall", "to": "brambleRunningAnimation", "conditions": [["isOnGround", "true"]], "duration": 0.2},
    {"from": "any", "to": "reboundAnimation", "conditions": [["isRebound"]]},
    {"from": "reboundAnimation", "to": "brambleRunningAnimation", "conditions": [["isRebound", "false"]]}],
  "clips": {
    "run": {"length": 1, "loop": true, "curves": [
      {"path": "body/arm", "property": "rotation", "keys": [[0, -20], [0.5, 20], [1, -20]]}]},
    "jump": {"length": 0.5, "loop": false, "curves": [
      {"path": "body", "property": "position", "keys": [[0, [0, 0]], [0.5, [0, 1]]]}]},
    "rebound": {"length": 0.5, "curves": [
      {"path": "face", "property": "sprite", "keys": [[0, "hitFace"]]},
      {"path": "face", "property": "color", "keys": [[0, [1, 0.5, 0.5, 1]]]}]}
  }
})";

// Plays a small character controller on real objects and checks the pose that results. Setup
// builds a body with an arm, and a face, matching the paths in the controller's curves; tests then
// change parameters, tick the engine and read back the state name, arm angle, body height or face.
// Parameters choose the transitions, the current state's clip writes the pose, and whatever that
// clip leaves out returns to its default when the state changes. The content tests at the end load
// controllers from files or inline text and check that bad ones are refused with a useful message.
class AnimatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Assets::Put("sprite", "runFace", engine::Sprite::Solid("runFace", 8, 8, {1, 1, 1, 1}));
        engine::Assets::Put("sprite", "hitFace", engine::Sprite::Solid("hitFace", 8, 8, {1, 0, 0, 1}));
        auto& body = engine.CreateObject("body", &character.transform());
        // The defaults of 0.25 here and 5 degrees for the arm differ from zero, so a return to the
        // default pose can be told from a reset to nothing.
        body.transform().SetLocalPosition({0, 0.25f, 0});
        arm = &engine.CreateObject("arm", &body.transform());
        arm->transform().SetLocalRotation(5);
        face = &engine.CreateObject("face", &character.transform()).AddComponent<engine::SpriteMeshPart>();
        face->sprite = engine::Assets::Load<engine::Sprite>("runFace");
        anim = &character.AddComponent<Animator>();
        anim->controller =
            engine::AnimatorController::FromJson(nlohmann::json::parse(kCharacter), "character", "test");
    }
    void Run(float seconds, float dt = 0.02f) {
        // The small margin stops rounding in the summed steps from adding a tick: 0.26 s at 0.02 s
        // must give 13 ticks, not 14.
        for (float t = 0; t < seconds - 1e-6f; t += dt) engine.Tick(dt);
    }
    float ArmRotation() const { return arm->transform().LocalRotation(); }
    float BodyY() const { return character.transform().Find("body")->LocalPosition().y; }

    engine::Engine engine;
    // Created through the engine in its own initialiser, so the engine member has to stay declared
    // above it.
    engine::GameObject& character = engine.CreateObject("character");
    engine::GameObject* arm = nullptr;
    engine::SpriteMeshPart* face = nullptr;
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, ClipPosesChildrenByLinearKeys) {
    Run(0.26f);  // 13 steps of 0.02 s
    EXPECT_EQ(anim->GetCurrentStateName(), "brambleRunningAnimation");
    // The keys go from -20 to 20 degrees in 0.5 s, so 0.26 s gives -20 + 20.8 = 0.8 degrees.
    EXPECT_NEAR(ArmRotation(), -20 + 40 * 0.26f / 0.5f, 1e-3f);
    Run(1.0f);  // loops
    EXPECT_NEAR(ArmRotation(), -20 + 40 * 0.26f / 0.5f, 1e-2f);
    // Normalized time keeps counting over loops instead of wrapping: 1.26 s of a 1 s clip reads
    // 1.26, while the arm is back at the same angle.
    EXPECT_NEAR(anim->GetNormalizedTime(), 1.26f, 1e-4f);
}

TEST_F(AnimatorTest, TriggerFiresItsTransitionOnceAndIsUsedUp) {
    Run(0.1f);
    anim->SetTrigger("isTakeOff");
    // A trigger reads as a true bool until a transition uses it, which makes its use visible here.
    EXPECT_TRUE(anim->GetBool("isTakeOff"));
    engine.Tick(0.02f);
    EXPECT_EQ(anim->GetCurrentStateName(), "jump");
    EXPECT_FALSE(anim->GetBool("isTakeOff"));

    // Set while no transition of the current state tests it: it waits for one.
    anim->SetTrigger("isTakeOff");
    // The jump clip lasts 0.5 s, and its way out has an exit time of 1 with no condition, so it
    // leaves at the clip's end.
    Run(0.5f);  // the jump's end leads to falling
    EXPECT_EQ(anim->GetCurrentStateName(), "fall");
    EXPECT_NEAR(BodyY(), 0.25f, 1e-4f);  // falling does not animate the body: back to its default pose
    Run(0.3f);  // on the ground: cross-fade to running, where the waiting trigger fires
    EXPECT_EQ(anim->GetCurrentStateName(), "jump");
    EXPECT_FALSE(anim->GetBool("isTakeOff"));

    // Play switches state directly, without a transition. A trigger set and then reset before the
    // next tick must leave no jump behind.
    anim->Play("brambleRunningAnimation");
    anim->SetTrigger("isTakeOff");
    anim->ResetTrigger("isTakeOff");
    Run(0.1f);
    EXPECT_EQ(anim->GetCurrentStateName(), "brambleRunningAnimation");
}

TEST_F(AnimatorTest, BoolsDriveAnyStateTransitionWithoutRestartingIt) {
    Run(0.1f);
    anim->SetBool("isRebound", true);
    engine.Tick(0.02f);
    EXPECT_EQ(anim->GetCurrentStateName(), "reboundAnimation");
    EXPECT_EQ(face->sprite->name, "hitFace");
    EXPECT_EQ(face->color, (engine::Color{1, 0.5f, 0.5f, 1}));
    Run(0.2f);
    // The state was entered on the single tick above, so 0.2 s of a 0.5 s clip gives 0.4; a
    // restart on every tick would hold it near 0.
    EXPECT_NEAR(anim->GetNormalizedTime(), 0.4f, 1e-4f);  // not restarted by the still-true bool

    anim->SetBool("isRebound", false);
    engine.Tick(0.02f);
    EXPECT_EQ(anim->GetCurrentStateName(), "brambleRunningAnimation");
    // The face is not animated by running: back to its default pose once, then the game's own.
    EXPECT_EQ(face->sprite->name, "runFace");
    EXPECT_EQ(face->color, (engine::Color{1, 1, 1, 1}));
    // The run clip has no curve for the face, so the animator must leave this alpha alone; writing
    // the default again each tick would make the character reappear.
    face->color = {1, 1, 1, 0};  // the character vanishes
    Run(0.1f);
    EXPECT_EQ(face->color.a, 0);
}

TEST_F(AnimatorTest, CrossFadeBlendsTheTwoStates) {
    anim->Play("fall");
    // The parameter is true by default and would start the transition to running at once, so it is
    // cleared before the first tick.
    anim->SetBool("isOnGround", false);
    character.transform().Find("body")->SetLocalPosition({0, 1, 0});
    // The fade must start from the default 5 degrees, not from this value. Halfway, the clip is at
    // -12, so the blend is -3.5; starting from 40 would give 14.
    arm->transform().SetLocalRotation(40);
    Run(0.1f);
    anim->SetBool("isOnGround", true);
    engine.Tick(0.02f);  // the fade starts
    EXPECT_TRUE(anim->IsInTransition());
    Run(0.1f);  // halfway: the arm is between its default pose (5) and the run clip (-20 + 40 * 0.1 / 0.5)
    EXPECT_NEAR(ArmRotation(), (5 + (-20 + 40 * 0.1f / 0.5f)) / 2, 0.5f);
    // Together with the 0.1 s before, this makes 0.22 s, just past the 0.2 s fade.
    Run(0.12f);
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_EQ(anim->GetCurrentStateName(), "brambleRunningAnimation");
}

TEST_F(AnimatorTest, RebindRestoresTheDefaultPoseStateAndParameters) {
    anim->SetTrigger("isTakeOff");
    Run(0.3f);
    anim->SetBool("isOnGround", false);
    anim->SetFloat("speed", 3);
    EXPECT_EQ(anim->GetCurrentStateName(), "jump");
    // After the tick that enters the jump, about 0.28 s of its 0.5 s rise has played, which puts
    // the body near 0.56.
    EXPECT_GT(BodyY(), 0.25f);
    anim->Rebind();
    // No tick runs between Rebind and these checks, so pose, state and parameters must all be
    // restored by the call itself.
    EXPECT_EQ(BodyY(), 0.25f);
    EXPECT_EQ(ArmRotation(), 5);
    EXPECT_EQ(anim->GetCurrentStateName(), "brambleRunningAnimation");
    EXPECT_TRUE(anim->GetBool("isOnGround"));
    EXPECT_EQ(anim->GetFloat("speed"), 1);
    EXPECT_FALSE(anim->GetBool("isTakeOff"));
}

TEST_F(AnimatorTest, DisabledAnimatorOrPausedGameFreezesThePose) {
    Run(0.2f);
    float pose = ArmRotation();
    anim->SetEnabled(false);
    // Set while the animator is disabled: the trigger is neither used nor lost, and fires on the
    // first tick after enabling.
    anim->SetTrigger("isTakeOff");
    Run(0.3f);
    EXPECT_EQ(ArmRotation(), pose);
    EXPECT_EQ(anim->GetCurrentStateName(), "brambleRunningAnimation");

    anim->SetEnabled(true);
    engine.Tick(0.02f);
    EXPECT_EQ(anim->GetCurrentStateName(), "jump");  // goes on from where it stood
    float lifted = BodyY();
    engine.clock().timeScale = 0;
    Run(0.3f);
    EXPECT_EQ(BodyY(), lifted);
    // The time scale stays 0, so the rise checked below can come only from the unscaled time.
    anim->useUnscaledTime = true;  // a menu animation plays under the pause
    Run(0.1f);
    EXPECT_GT(BodyY(), lifted);
}

TEST(AnimatorContentTest, ControllerLoadsFromContentAndBadFilesNameThePlace) {
    engine::Engine engine;
    engine::RegisterAnimComponents();
    engine::Assets::SetContentRoot(BRAMBLE_TEST_DIR "/fixtures");
    auto controller = engine::Assets::Load<engine::AnimatorController>("powerUpImage");
    ASSERT_TRUE(controller);
    auto& image = engine.CreateObject("powerUpImage");
    auto& sprite = image.AddComponent<engine::SpriteRenderer>();
    auto& anim = image.AddComponent<Animator>();
    anim.controller = controller;
    engine.Tick(0.02f);
    engine.Tick(0.1f);
    EXPECT_EQ(anim.GetCurrentStateName(), "blink");
    // Expects 0.6, halfway through a drop of 0.8 from full alpha.
    EXPECT_NEAR(sprite.color.a, 1 - 0.8f * 0.5f, 1e-4f);
    EXPECT_NEAR(image.transform().LocalScale().x, 1.1f, 1e-4f);
    EXPECT_EQ(image.transform().LocalScale().z, 1);

    anim.Rebind();  // "DonotAnimatePowerUpImage": default pose, then off
    anim.SetEnabled(false);
    // Read without another tick, so Rebind must have put the default back before the animator was
    // disabled.
    EXPECT_EQ(sprite.color.a, 1);
    EXPECT_EQ(image.transform().LocalScale(), (Vec3{1, 1, 1}));

    std::string error;
    // With an error string passed in, a failed load gives back an empty pointer and fills the
    // string with the file and the place inside it.
    EXPECT_FALSE(engine::Assets::Load<engine::AnimatorController>("broken", error));
    EXPECT_NE(error.find("broken.json: transitions[0].to: no state named \"jump\""), std::string::npos)
        << error;
    EXPECT_FALSE(engine::Assets::Load<engine::AnimatorController>("missing", error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
}

TEST(AnimatorContentTest, BadCurvesAreContentErrors) {
    engine::Engine engine;
    // In order: an unknown property, a position key with one number, color keys of 3 and then 4
    // components, a bool tested with "greater", and a controller without states.
    const char* bad[] = {
        R"({"states": {"a": {"clip": "c"}}, "clips": {"c": {"curves": [{"path": "x", "property": "size", "keys": [[0, 1]]}]}}})",
        R"({"states": {"a": {"clip": "c"}}, "clips": {"c": {"curves": [{"property": "position", "keys": [[0, 1]]}]}}})",
        R"({"states": {"a": {"clip": "c"}}, "clips": {"c": {"curves": [{"property": "color", "keys": [[0, [1, 1, 1]], [1, [1, 1, 1, 0]]]}]}}})",
        R"({"parameters": {"p": "bool"}, "states": {"a": {}}, "transitions": [{"from": "a", "to": "a", "conditions": [["p", "greater", 1]]}]})",
        R"({"states": {}})",
    };
    for (const char* text : bad)
        EXPECT_THROW(engine::AnimatorController::FromJson(nlohmann::json::parse(text), "bad", "bad.json"),
                     engine::ContentError)
            << text;
}

}  // namespace
