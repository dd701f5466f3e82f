// The virtual camera follows its target, lets go when the follow is cleared and owns the main
// camera's position over a follow component of the game.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/fx/fx_system.h"
#include "engine/fx/sprite_mesh_part.h"
#include "engine/fx/virtual_camera.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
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

// A body of two drawn parts, 1 x 1 and 1 x 2 units, side by side from (x, y) upwards.
class KeptBody {
  public:
    explicit KeptBody(engine::Engine& e) : root(e.CreateObject("body")) {
        for (int i = 0; i < 2; ++i) {
            engine::GameObject& o = e.CreateObject(i ? "head" : "legs", &root.transform());
            auto& part = o.AddComponent<engine::SpriteMeshPart>();
            part.sprite = engine::Sprite::Solid("part", 100, 100 * (i + 1), {1, 1, 1, 1});
            part.sprite->pivot = {0, 0};
            o.transform().SetLocalPosition({static_cast<float>(i), 0, 0});
        }
    }
    engine::GameObject& root;
};

TEST_F(VirtualCameraTest, TheKeptObjectStaysWholeInTheViewHoweverFarTheDampingLags) {
    cam->SetAspect(2);
    vcam->orthographicSize = 2;  // a view 8 x 4
    vcam->offset = {0, 0};
    vcam->damping = {5, 5};  // slow
    vcam->keepMargin = 0.1f;
    KeptBody body(engine);
    vcam->follow = body.root.SelfRef();
    vcam->keepInView = body.root.SelfRef();
    vcam->SnapToFollow();
    engine.Tick(1.0f / 60);
    // The body's box is 2 x 2 from its position, with 0.1 kept clear around it.
    for (float t = 0; t < 1; t += 1.0f / 60) {
        body.root.transform().SetPosition({6 * t, 10 * t, 0});  // far faster than the damping
        engine.Tick(1.0f / 60);
        engine::Rect view = cam->ViewBounds();
        Vec3 p = body.root.transform().Position();
        ASSERT_LE(p.y + 2 + 0.1f, view.y + view.h + 1e-4f) << t;
        ASSERT_LE(p.x + 2 + 0.1f, view.x + view.w + 1e-4f) << t;
        ASSERT_GE(p.y - 0.1f, view.y - 1e-4f) << t;
    }
    // Falling back down past the bottom edge, and with the follow cleared too.
    vcam->follow = nullptr;
    for (float t = 0; t < 1; t += 1.0f / 60) {
        body.root.transform().SetPosition({6, 10 - 12 * t, 0});
        engine.Tick(1.0f / 60);
        ASSERT_GE(body.root.transform().Position().y - 0.1f, cam->ViewBounds().y - 1e-4f) << t;
    }
    vcam->keepInView = nullptr;
    Vec3 held = mainCam.transform().Position();
    Run(nullptr, 0.2f);
    EXPECT_EQ(mainCam.transform().Position(), held) << "no follow, nothing kept: the view stays";
}

TEST_F(VirtualCameraTest, TheKeptObjectStaysBelowEachScreenAreaAlongTheTopThatItIsUnder) {
    cam->SetAspect(2);
    vcam->orthographicSize = 5;  // a view 20 x 10
    vcam->offset = {0, 0};
    vcam->keepMargin = 0;
    vcam->damping = {0, 0};
    // A panel over the left quarter of the screen, its lowest fifth; and one over the right
    // half, only the top tenth.
    vcam->keepClear = {{0, 0.8f, 0.25f, 0.2f}, {0.5f, 0.9f, 0.5f, 0.1f}};
    KeptBody body(engine);
    engine::GameObject& goal = engine.CreateObject("goal");
    vcam->follow = goal.SelfRef();
    vcam->keepInView = body.root.SelfRef();
    struct Case {
        float bodyX;        // the body's box: bodyX to bodyX + 2 across, 2.5 to 4.5 up
        float wantViewTop;  // the lowest view top that leaves it clear
    };
    // The goal puts the view's centre at (0, 0): a view from -10 to 10 across, -5 to 5 up.
    const Case cases[] = {
        {-9, 6.5f},  // under the left panel (-10 to -5 across), whose bottom is 2 below the top
        {-4, 5.0f},  // between the panels: the goal's view
        {1, 5.5f},   // under the right panel, whose bottom is 1 below the top
        {-6, 6.5f},  // partly under the left panel counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bodyX);
        goal.transform().SetPosition({0, 0, 0});
        body.root.transform().SetPosition({c.bodyX, 2.5f, 0});
        engine.Tick(1.0f / 60);
        engine::Rect view = cam->ViewBounds();
        EXPECT_NEAR(view.y + view.h, c.wantViewTop, 1e-4f);
        EXPECT_NEAR(view.x, -10, 1e-4f) << "only rising clears the panels";
    }
}

TEST_F(VirtualCameraTest, FollowBoundsHoldTheGoalAndTheConfinementUsesTheZoomAsTheCameraHasIt) {
    cam->SetAspect(2);
    vcam->orthographicSize = 2;
    vcam->offset = {0, 0};
    vcam->damping = {0, 0};
    vcam->boundFollow = true;
    vcam->followMin = {4, 2};
    vcam->followMax = {16, 3};
    vcam->confine = true;
    vcam->confineMin = {0, 0};
    vcam->confineMax = {20, 8};
    vcam->follow = followPoint.SelfRef();
    struct Case {
        Vec3 target;
        float zoom;  // the camera's size, tweened past the lens
        Vec3 want;
    };
    const Case cases[] = {
        {{10, 2.5f, 0}, 2, {10, 2.5f, -10}},  // inside the bounds
        {{30, 7, 0}, 2, {16, 3, -10}},        // the goal stops at the bounds
        {{-5, -5, 0}, 2, {4, 2, -10}},
        {{30, 7, 0}, 3, {14, 3, -10}},  // a wider view stops sooner at the right edge (20 - 6)
        {{-5, -5, 0}, 3, {6, 3, -10}},  // and at the left (0 + 6) and the bottom (0 + 3)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.target.x << "," << c.target.y << " zoom " << c.zoom);
        character.transform().SetPosition(c.target);
        engine.Tick(1.0f / 60);
        cam->orthographicSize = c.zoom;
        engine.Tick(1.0f / 60);
        EXPECT_NEAR(mainCam.transform().Position().x, c.want.x, 1e-4f);
        EXPECT_NEAR(mainCam.transform().Position().y, c.want.y, 1e-4f);
        engine::Rect view = cam->ViewBounds();
        EXPECT_GE(view.x, -1e-4f);
        EXPECT_LE(view.x + view.w, 20 + 1e-4f);
    }
}

}  // namespace
