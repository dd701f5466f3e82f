// Trails bounded by their time, switched off and on; sprite-mesh parts drawn with their layer.
#include <gtest/gtest.h>

#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/fx/fx_system.h"
#include "engine/fx/sprite_mesh_part.h"
#include "engine/fx/trail_renderer.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"

namespace {

using engine::TrailRenderer;

// Gives each test an engine and an active draw list, and moves the object between ticks so that
// its trail has a path to record.
class TrailTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::AddFxSystem(engine);
        engine::DrawList::SetActive(&list);
        engine::ProjectSettings::Current().sortingLayers = {"Default", "Character_Layer", "Character_Layer1"};
    }
    // The pointer to the fixture's own list must not outlive the fixture.
    void TearDown() override { engine::DrawList::SetActive(nullptr); }
    // Moves `obj` right at `speed` units per second for `seconds`.
    void Run(engine::GameObject& obj, float speed, float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) {
            // The move comes before the Tick, so the trail sees the new position in the same frame
            // and its newest point can equal the object's position exactly.
            obj.transform().Translate({speed * dt, 0, 0});
            engine.Tick(dt);
        }
    }
    engine::Engine engine;
    engine::DrawList list;
};

TEST_F(TrailTest, LengthIsThePathOfTheLastTimeSeconds) {
    engine::GameObject& runner = engine.CreateObject("Yellow Speed Boost Trail");
    auto& trail = runner.AddComponent<TrailRenderer>();
    trail.time = 0.5f;
    Run(runner, 10, 2.0f);
    // At 10 units per second, 0.5 s of path is 5 units. The margin of 0.2 is a little more than
    // the 0.167 units covered in one frame.
    EXPECT_LE(trail.Length(), 5.0f + 0.2f);
    EXPECT_GE(trail.Length(), 5.0f - 0.2f);
    // Positions run from the oldest to the newest, so the last index is the end at the object.
    EXPECT_EQ(trail.GetPosition(trail.PositionCount() - 1).x, runner.transform().Position().x);

    // A shorter time must cut points already recorded within one tick, down to 10 x 0.2 = 2 units.
    trail.time = 0.2f;  // the boost timer shortens it
    Run(runner, 10, 1.0f / 60);
    EXPECT_LE(trail.Length(), 2.0f + 0.2f);

    // At zero time nothing is kept, not even the current position, although the trail is still
    // emitting.
    trail.time = 0;
    Run(runner, 10, 1.0f / 60);
    EXPECT_EQ(trail.PositionCount(), 0);
}

TEST_F(TrailTest, StoppedEmittingAgesOutAndReenabledTrailStartsAfresh) {
    engine::GameObject& runner = engine.CreateObject("trail");
    auto& trail = runner.AddComponent<TrailRenderer>();
    trail.time = 1;
    Run(runner, 5, 0.5f);
    trail.emitting = false;
    // The newest point is now about 0.6 s old and the oldest about 1.1 s, so with a time of 1 part
    // of the trail remains. The half second after this takes the newest past 1 as well.
    Run(runner, 5, 0.6f);
    EXPECT_GT(trail.PositionCount(), 0);
    EXPECT_NEAR(trail.GetPosition(trail.PositionCount() - 1).x, 2.5f, 1e-4f);  // where emission stopped
    Run(runner, 5, 0.5f);
    EXPECT_EQ(trail.PositionCount(), 0);

    trail.emitting = true;
    Run(runner, 5, 0.5f);
    // While disabled the object covers 2.5 units. Points kept from before would be joined to the
    // new position by a segment at least that long, which the limit of 0.2 would catch.
    trail.SetEnabled(false);
    Run(runner, 5, 0.5f);  // the character runs on with the trail switched off
    trail.SetEnabled(true);
    Run(runner, 5, 1.0f / 60);
    EXPECT_LT(trail.Length(), 0.2f);
}

TEST_F(TrailTest, DrawnAsAStripThatNarrowsAndFadesTowardsTheTail) {
    engine::GameObject& runner = engine.CreateObject("trail");
    auto& trail = runner.AddComponent<TrailRenderer>();
    trail.time = 1;
    trail.startWidth = 0.5f;
    trail.endWidth = 0;
    trail.minVertexDistance = 0.5f;
    trail.sortingLayerName = "Character_Layer";
    trail.sortingOrder = -1;
    Run(runner, 6, 0.5f);
    // Leaves only the next frame's drawing in the list, so that exactly one item is expected.
    list.Clear();
    Run(runner, 6, 1.0f / 60);
    ASSERT_EQ(list.world.items.size(), 1u);
    const auto& item = list.world.items[0];
    EXPECT_EQ(item.layer, 1);
    EXPECT_EQ(item.order, -1);
    auto points = static_cast<uint32_t>(trail.PositionCount());
    // Each point gives two vertices, one on either side of the path, and each gap between
    // neighbours a quad of six indices. Four points would make 8 vertices and 18 indices.
    EXPECT_EQ(item.vertexCount, 2 * points);
    EXPECT_EQ(item.indexCount, 6 * (points - 1));
    const auto& v = list.world.vertices;
    // The strip is laid out from the object towards the tail, the reverse of the order used by
    // GetPosition. Its first two vertices therefore span the start width, and its last one has the
    // faded end colour.
    const auto& head = v[item.firstVertex];
    const auto& tail = v[item.firstVertex + item.vertexCount - 1];
    EXPECT_NEAR(head.pos.x, runner.transform().Position().x, 1e-4f);
    EXPECT_NEAR((v[item.firstVertex].pos - v[item.firstVertex + 1].pos).Length(), 0.5f, 1e-4f);
    EXPECT_EQ(head.color.a, 1.0f);
    EXPECT_EQ(tail.color.a, 0.0f);
}

TEST(SpriteMeshPartTest, DrawnWithItsTransformLayerAndColour) {
    engine::Engine engine;
    engine::AddFxSystem(engine);
    engine::DrawList list;
    // There is no fixture here, so the test installs the list itself and has to withdraw it at the
    // end, before the local list is destroyed.
    engine::DrawList::SetActive(&list);
    engine::ProjectSettings::Current().sortingLayers = {"Default", "Character_Layer", "Character_Layer1"};
    engine::GameObject& body = engine.CreateObject("body");
    engine::GameObject& arm = engine.CreateObject("arm", &body.transform());
    auto& part = arm.AddComponent<engine::SpriteMeshPart>();
    part.sprite = engine::Sprite::Solid("arm", 20, 40, {1, 1, 1, 1});
    part.sortingLayerName = "Character_Layer1";
    part.sortingOrder = 3;
    part.color = {1, 1, 1, 0.5f};
    body.transform().SetPosition({2, 1, 0});
    arm.transform().SetLocalPosition({0.5f, 0, 0});
    arm.transform().SetLocalRotation(30);
    engine.Tick(1.0f / 60);
    ASSERT_EQ(list.world.items.size(), 1u);
    const auto& item = list.world.items[0];
    EXPECT_EQ(item.sprite, part.sprite.get());
    EXPECT_EQ(item.layer, 2);
    EXPECT_EQ(item.order, 3);
    // The body is neither turned nor scaled, so the arm's world position is the plain sum: 2 + 0.5
    // across and 1 up.
    EXPECT_EQ(item.pos, (engine::Vec3{2.5f, 1, 0}));
    EXPECT_FLOAT_EQ(item.rotation, 30);
    EXPECT_EQ(item.color.a, 0.5f);

    // At zero alpha the part adds no item at all, rather than an invisible one.
    part.color.a = 0;  // the character vanishes
    list.Clear();
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(list.world.items.empty());
    engine::DrawList::SetActive(nullptr);
}

}  // namespace
