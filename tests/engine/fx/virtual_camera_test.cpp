// The virtual camera follows its target, lets go when the follow is cleared and owns the main
// camera's position over a follow component of the game.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/fx/fx_system.h"
#include "engine/fx/virtual_camera.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"

namespace {

using engine::Vec3;

// Stands in for a follow component of the game on the main camera: writes its position late.
class LateFollow : public engine::Component {
  public:
    // The position lies far from any view the tests expect, so it is obvious from the coordinates
    // which component wrote last.
    void LateUpdate() override { transform().SetPosition({-100, -100, -10}); }
};

// Sets up a main camera and a virtual camera on separate objects, with a target that is a child of
// the character. Moving the character moves the target, and destroying it takes the target along.
class VirtualCameraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::AddTweenSystem(engine);
        engine::AddFxSystem(engine);
        mainCam.tag = "MainCamera";
        mainCam.transform().SetPosition({0, 0, -10});
        cam = &mainCam.AddComponent<engine::Camera>();
        vcam = &cameraWork.AddComponent<engine::VirtualCamera>();
        vcam->damping = {0.5f, 0.5f};
        vcam->offset = {2, 1};
    }
    // Passing null leaves the objects where they are and just lets time pass.
    void Run(engine::GameObject* mover, float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) {
            if (mover) mover->transform().Translate({8 * dt, 0, 0});
            engine.Tick(dt);
        }
    }
    // The engine has to stay declared ahead of the object references, because their initialisers
    // already create objects in it.
    engine::Engine engine;
    engine::GameObject& mainCam = engine.CreateObject("Main Camera");
    engine::GameObject& cameraWork = engine.CreateObject("cameraWork");
    engine::GameObject& character = engine.CreateObject("character");
    engine::GameObject& followPoint = engine.CreateObject("15", &character.transform());
    engine::Camera* cam = nullptr;
    engine::VirtualCamera* vcam = nullptr;
};

TEST_F(VirtualCameraTest, FollowsTheTargetWithDampingAndStopsWhenFollowIsCleared) {
    mainCam.AddComponent<LateFollow>();
    vcam->follow = followPoint.SelfRef();
    character.transform().SetPosition({5, 3, 0});
    engine.Tick(1.0f / 60);
    Vec3 first = mainCam.transform().Position();
    // Being above zero also shows that the far position written by LateFollow did not survive the
    // frame.
    EXPECT_GT(first.x, 0);
    EXPECT_LT(first.x, 7);  // damped, not snapped
    EXPECT_EQ(first.z, -10);
    Run(nullptr, 1.0f);
    // The view settles at target plus offset: 5 + 2 = 7 and 3 + 1 = 4. The target's depth is not
    // taken over; the camera stays at -10.
    EXPECT_NEAR(mainCam.transform().Position().x, 7, 0.01f);
    EXPECT_NEAR(mainCam.transform().Position().y, 4, 0.01f);

    vcam->follow = nullptr;  // "stopTrigger": the character runs out of view
    Vec3 held = mainCam.transform().Position();
    Run(&character, 1.0f);
    // Compared exactly: once the follow is cleared, even the small rest of the damped approach is
    // not completed.
    EXPECT_EQ(mainCam.transform().Position(), held);
    EXPECT_EQ(cameraWork.transform().Position().XY(), held.XY());
}

TEST_F(VirtualCameraTest, DestroyedTargetIsLikeNoFollow) {
    vcam->follow = followPoint.SelfRef();
    // Goes to the target without damping, so one tick is enough to reach the exact offset from the
    // origin.
    vcam->SnapToFollow();
    engine.Tick(1.0f / 60);
    EXPECT_EQ(mainCam.transform().Position(), (Vec3{2, 1, -10}));
    // Destroys the followed object too, as its child. The reference held by the virtual camera
    // must then act as empty and leave the view in place.
    engine.Destroy(&character);
    Run(nullptr, 0.5f);
    EXPECT_EQ(mainCam.transform().Position(), (Vec3{2, 1, -10}));
}

TEST_F(VirtualCameraTest, LensGoesToTheCameraWhenChangedAndTheCameraMayBeTweenedBetween) {
    vcam->orthographicSize = 6;
    engine.Tick(1.0f / 60);
    EXPECT_EQ(cam->orthographicSize, 6);

    // The virtual camera still holds 6 during the tween. Writing its lens each frame would pull
    // the camera back from 8, so it may write only when its own value changes.
    engine::Tween::OrthoSize(*cam, 8, 0.5f);  // speed boost zoom
    Run(nullptr, 0.6f);
    EXPECT_EQ(cam->orthographicSize, 8);

    vcam->orthographicSize = 9;  // cannon launch
    engine.Tick(1.0f / 60);
    EXPECT_EQ(cam->orthographicSize, 9);
    // The lens goes from 9 back to 6, which is a change against the last value passed on and is
    // therefore written again.
    vcam->orthographicSize = 6;  // landing
    engine.Tick(1.0f / 60);
    EXPECT_EQ(cam->orthographicSize, 6);
}

TEST_F(VirtualCameraTest, DisabledVirtualCameraLeavesTheCameraToTheGame) {
    mainCam.AddComponent<LateFollow>();
    vcam->follow = followPoint.SelfRef();
    vcam->SetEnabled(false);
    Run(nullptr, 0.2f);
    EXPECT_EQ(mainCam.transform().Position(), (Vec3{-100, -100, -10}));
    vcam->SetEnabled(true);
    Run(nullptr, 0.2f);
    // The bound is loose because damping brings the camera back gradually from -100.
    EXPECT_GT(mainCam.transform().Position().x, -100);
}

TEST_F(VirtualCameraTest, PausedGameHoldsTheView) {
    vcam->follow = followPoint.SelfRef();
    character.transform().SetPosition({5, 0, 0});
    engine.Tick(1.0f / 60);
    // After one damped tick the view is still short of its goal at x = 7, so it would move if the
    // virtual camera used unscaled time.
    Vec3 at = mainCam.transform().Position();
    engine.clock().timeScale = 0;
    Run(nullptr, 0.5f);
    EXPECT_EQ(mainCam.transform().Position(), at);
}

}  // namespace
