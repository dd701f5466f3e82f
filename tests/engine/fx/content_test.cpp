// The effect and animation components read their editor values from content.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/register_anim.h"
#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/fx/fx_system.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/register_fx.h"
#include "engine/fx/sprite_mesh_part.h"
#include "engine/fx/trail_renderer.h"
#include "engine/fx/virtual_camera.h"
#include "engine/render/camera.h"
#include "engine/render/register_render.h"

namespace {

// Follows one template from its content file to a running frame: the first half checks the values
// read into the components, the second that the animator, particles and virtual camera work on
// each other's results within a single Tick.
TEST(FxContentTest, TemplateSetsEveryComponentAndTheyRunTogether) {
    engine::Engine engine;
    engine::AddFxSystem(engine);
    engine::RegisterRenderComponents();
    engine::RegisterFxComponents();
    engine::RegisterAnimComponents();
    engine::ContentLoader::RegisterTemplateLoader();
    engine::Assets::SetContentRoot(BRAMBLE_TEST_DIR "/fixtures/content");
    // The template's body part refers to this sprite by name, so it has to be in Assets before the
    // template is instantiated.
    engine::Assets::Put("sprite", "bodyPart", engine::Sprite::Solid("bodyPart", 10, 10, {1, 1, 1, 1}));
    engine.SetSceneSource(std::make_shared<engine::ContentLoader>());
    engine::ProjectSettings::Current().sortingLayers = {"Default", "Character_Layer"};
    engine.CreateObject("Main Camera").AddComponent<engine::Camera>();

    std::string error;
    auto t = engine::ContentLoader::ReadTemplate("Runner", error);
    // This must stop the test on failure, because the next line dereferences the template.
    ASSERT_TRUE(t) << error;
    engine::GameObject* runner = engine.Instantiate(*t, {3, 0, 0});
    ASSERT_NE(runner, nullptr);

    auto* ps = runner->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->shape, engine::ParticleShape::Circle);
    EXPECT_EQ(ps->simulationSpace, engine::SimulationSpace::World);
    ASSERT_EQ(ps->bursts.size(), 1u);
    EXPECT_EQ(ps->bursts[0].count, 6);
    auto* trail = runner->GetComponent<engine::TrailRenderer>();
    EXPECT_FALSE(trail->emitting);
    EXPECT_EQ(trail->startColor, (engine::Color{1, 1, 0, 1}));
    auto* part = runner->transform().Find("body")->gameObject().GetComponent<engine::SpriteMeshPart>();
    EXPECT_EQ(part->sprite->name, "bodyPart");
    EXPECT_EQ(part->color.a, 0.5f);
    auto* vcam = runner->transform().Find("cameraWork")->gameObject().GetComponent<engine::VirtualCamera>();
    // The follow reference has to point at the body of this new instance, which the camera object
    // finds as a sibling under the runner.
    EXPECT_EQ(vcam->follow.get(), &part->gameObject());

    engine.Tick(0.0625f);  // the animator runs at speed 2: an eighth of the run clip
    EXPECT_EQ(ps->particleCount(), 6);
    // The clip's pose is already visible after one Tick; the camera check below builds on this
    // 0.25.
    EXPECT_NEAR(part->transform().LocalPosition().x, 0.25f, 1e-4f);
    engine::Camera* cam = engine::Camera::main();
    EXPECT_EQ(cam->orthographicSize, 6);
    // The sum is the runner's 3, the body's animated 0.25 and 1 more from the template's camera
    // values. It comes out only if the animator moves the body before the camera reads its target
    // in the same Tick.
    EXPECT_NEAR(cam->transform().Position().x, 3 + 0.25f + 1, 1e-4f);
}

}  // namespace
