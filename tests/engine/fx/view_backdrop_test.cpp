// The backdrop behind the world keeps its own scale while it covers the view and grows with the
// lens when a launch widens it, placed after the virtual camera has set the lens.
#include "engine/fx/view_backdrop.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/fx/fx_system.h"
#include "engine/fx/virtual_camera.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace {

using engine::Rect;
using engine::Vec3;

class ViewBackdropTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::AddFxSystem(engine);
        mainCam.tag = "MainCamera";
        mainCam.transform().SetPosition({40, 6, -10});
        cam = &mainCam.AddComponent<engine::Camera>();
        cam->SetAspect(1700.0f / 960.0f);
        vcam = &cameraWork.AddComponent<engine::VirtualCamera>();
        cameraWork.transform().SetPosition({40, 6, -10});
        sky.transform().SetParent(&mainCam.transform(), false);
        sky.transform().SetLocalPosition({0, 0, 20});
        sky.transform().SetLocalScale({1.12f, 1.12f, 1});
        auto& picture = sky.AddComponent<engine::SpriteRenderer>();
        picture.sprite = engine::Sprite::Solid("sky", 1700, 960, {1, 1, 1, 1});
        sky.AddComponent<engine::ViewBackdrop>();
    }
    /// The picture's world rectangle.
    Rect Picture() const {
        const Vec3 at = sky.transform().Position(), s = sky.transform().LossyScale();
        return {at.x - 8.5f * s.x, at.y - 4.8f * s.y, 17 * s.x, 9.6f * s.y};
    }
    static bool Covers(const Rect& outer, const Rect& inner) {
        return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
               outer.y + outer.h >= inner.y + inner.h;
    }

    engine::Engine engine;
    engine::GameObject& mainCam = engine.CreateObject("Main Camera");
    engine::GameObject& cameraWork = engine.CreateObject("CM vcam");
    engine::GameObject& sky = engine.CreateObject("Sky");
    engine::Camera* cam = nullptr;
    engine::VirtualCamera* vcam = nullptr;
};

TEST_F(ViewBackdropTest, KeepsItsScaleWhileItCoversAndGrowsWithTheLensOnTheSameFrame) {
    engine.Tick(1.0f / 60);
    EXPECT_FLOAT_EQ(sky.transform().LocalScale().x, 1.12f);
    EXPECT_FLOAT_EQ(sky.transform().LocalScale().y, 1.12f);
    EXPECT_TRUE(Covers(Picture(), cam->ViewBounds()));

    for (float lens : {6.2f, 8.0f}) {
        SCOPED_TRACE(lens);
        vcam->orthographicSize = lens;  // as a launch sets it
        engine.Tick(1.0f / 60);
        ASSERT_FLOAT_EQ(cam->orthographicSize, lens);
        EXPECT_TRUE(Covers(Picture(), cam->ViewBounds()));
        EXPECT_GT(sky.transform().LocalScale().y, 1.12f);
    }
    vcam->orthographicSize = 5;  // landed: the lens goes back, and so does the picture
    engine.Tick(1.0f / 60);
    EXPECT_FLOAT_EQ(sky.transform().LocalScale().x, 1.12f);
    EXPECT_FLOAT_EQ(sky.transform().LocalScale().y, 1.12f);
}

TEST_F(ViewBackdropTest, APictureWhosePivotIsOffCentreStillCoversBothSides) {
    sky.GetComponent<engine::SpriteRenderer>()->sprite->pivot = {0.5f, 0};  // grows upwards only
    sky.transform().SetLocalPosition({0, -5, 20});
    vcam->orthographicSize = 6.2f;
    engine.Tick(1.0f / 60);
    const Vec3 at = sky.transform().Position(), s = sky.transform().LossyScale();
    const Rect picture{at.x - 8.5f * s.x, at.y, 17 * s.x, 9.6f * s.y};
    const Rect view = cam->ViewBounds();
    // Its low edge stays where it was put; the top and the sides reach past the view.
    EXPECT_GE(picture.y + picture.h, view.y + view.h);
    EXPECT_LE(picture.x, view.x);
    EXPECT_GE(picture.x + picture.w, view.x + view.w);
}

}  // namespace
