// The character's physics step: running, tap and hold jumps, jumps asked for in the air, the
// mid-air jump after a stomp or a speed boost, and the lane check on landing.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "engine/content/content_loader.h"
#include "engine/content/tiled_map.h"
#include "engine/physics/register_physics.h"
#include "engine/render/register_render.h"
#include "level_fixture.h"

namespace game::testing {
namespace {

class MovementTest : public LevelTest {
  public:
    /// Presses for `hold` seconds from the ground; the height gained over the whole jump.
    float JumpHeight(float hold) {
        float start = character->transform().Position().y;
        input->InjectPointerDown(100, 100);
        float peak = PeakOver(hold);
        input->InjectPointerUp(100, 100);
        peak = std::max(peak, PeakOver(1.2f));
        return peak - start;
    }
    /// Runs until the character falls through the air (at most 2 s).
    bool UntilFalling() {
        for (int i = 0; i < 120; ++i) {
            engine->Tick(1.0f / 60);
            if (!script->isGrounded && body->Velocity().y < -0.5f) return true;
        }
        return false;
    }
    /// Presses for three frames and reports whether the character went up meanwhile.
    bool TapLifts() {
        input->InjectPointerDown(100, 100);
        Run(3.0f / 60);
        bool lifted = body->Velocity().y > 0;
        input->InjectPointerUp(100, 100);
        engine->Tick(1.0f / 60);
        return lifted;
    }
};

TEST_F(MovementTest, RunsRightAtItsSpeedOnceTheRunBegins) {
    Run(0.3f);
    EXPECT_FALSE(script->gameStart);  // the run begins 0.5 s after the level start
    EXPECT_NEAR(character->transform().Position().x, 0, 1e-4);
    StartRun();
    float x0 = character->transform().Position().x;
    Run(1);
    EXPECT_NEAR(character->transform().Position().x - x0, 6, 0.3);
    EXPECT_TRUE(script->isGrounded);
    EXPECT_NEAR(Camera2DFollow::instance->smoothTime, 0.5f, 1e-6);
    // The run report follows the run.
    EXPECT_EQ(Report()["outcome"], "running");
    EXPECT_NEAR(Report()["distance"].get<float>(), character->transform().Position().x, 1e-4);
    EXPECT_NEAR(Report()["currentTime"].get<float>(), controller->currentTime, 1e-4);
    EXPECT_EQ(Report()["stopGame"], false);
}

TEST_F(MovementTest, HoldingTheTouchJumpsHigherThanATap) {
    StartRun();
    float tap = JumpHeight(0.05f);
    ASSERT_TRUE(Land());
    Run(0.2f);
    float hold = JumpHeight(0.5f);
    EXPECT_GT(tap, 0.8f);
    // A full hold keeps the upward speed for jumpTime (0.25 s at 9 units/s) longer than a tap.
    EXPECT_GT(hold - tap, 1.2f);
    EXPECT_LT(hold, 4.5f);
}

TEST_F(MovementTest, AJumpsPeakFollowsTheHoldAndATapWithinAFrameStillJumpsLow) {
    struct Case {
        const char* press;
        int framesHeld;  // 0: let go in the frame it went down
        bool releaseInAFrameWithoutPhysics;
        float low, high;  // peak above the ground
    };
    // About 9 x 0.02 + 9^2 / (2 x 30) for one physics step of hold, 9 x 0.26 + 9^2 / 60 for the
    // full 0.25 s (a little less, as the physics integrates in steps).
    const Case cases[] = {
        {"press and release in one frame", 0, false, 1.2f, 1.35f},
        {"release in the next frame, before any physics step", 1, true, 1.2f, 1.35f},
        {"one frame", 1, false, 1.2f, 1.5f},
        {"full hold", 30, false, 3.2f, 3.35f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        Rebuild();
        StartRun();
        float start = character->transform().Position().y;
        input->InjectPointerDown(100, 100);
        float peak = PeakOver(static_cast<float>(c.framesHeld) / 60);
        input->InjectPointerUp(100, 100);
        if (c.releaseInAFrameWithoutPhysics) engine->Tick(0.001f);
        peak = std::max(peak, PeakOver(1.2f)) - start;
        EXPECT_GT(peak, c.low);
        EXPECT_LT(peak, c.high);
        EXPECT_FALSE(script->jump);
        EXPECT_FALSE(script->isJumping);
    }
}

TEST_F(MovementTest, JumpAskedInTheAirWaitsForTheLandingAndHoldingDoesNotRepeatIt) {
    StartRun();
    Touch(0.05f);
    ASSERT_TRUE(UntilFalling());
    input->InjectPointerDown(100, 100);
    Run(0.05f);
    EXPECT_TRUE(script->jump);  // pending while airborne
    EXPECT_LT(body->Velocity().y, 0);
    // The first grounded step takes off again.
    bool tookOff = false;
    for (int i = 0; i < 90 && !tookOff; ++i) {
        engine->Tick(1.0f / 60);
        tookOff = body->Velocity().y > 5;
    }
    EXPECT_TRUE(tookOff);
    EXPECT_FALSE(script->jump);
    // Still holding through the next landing: no third jump.
    ASSERT_TRUE(Land());
    Run(0.5f);
    EXPECT_TRUE(script->isGrounded);
    EXPECT_NEAR(character->transform().Position().y, 0, 0.05);
    input->InjectPointerUp(100, 100);
    engine->Tick(1.0f / 60);
}

TEST_F(MovementTest, AStompOrASpeedBoostAllowsExactlyOneJumpInMidAir) {
    struct Case {
        const char* what;
        std::function<void(MovementTest&)> airborneEvent;
    };
    const Case cases[] = {
        {"stomp",
         [](MovementTest& t) {
             float x = t.character->transform().Position().x + 1;
             t.Enemy(x);
             t.character->transform().SetPosition({x, 1.2f, 0});
             t.body->SetVelocity({0, 0});
             for (int i = 0; i < 60 && !t.script->hitEnemy; ++i) t.engine->Tick(1.0f / 60);
             ASSERT_TRUE(t.script->hitEnemy);
         }},
        {"speed boost",
         [](MovementTest& t) {
             t.Touch(0.05f);
             t.Take("speedBoost", "Yellow Speed Boost");
             EXPECT_TRUE(t.script->gotSpeedBoost);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rebuild();
        StartRun();
        c.airborneEvent(*this);
        ASSERT_TRUE(UntilFalling());
        EXPECT_TRUE(TapLifts()) << "one jump in mid-air";
        ASSERT_TRUE(UntilFalling());
        EXPECT_FALSE(TapLifts()) << "and only one";
    }
}

TEST_F(MovementTest, LandingSetsTheLaneFromThePlatformsDrawLayer) {
    struct Case {
        const char* tag;
        const char* platformLayer;
        int physicsLayer;
        const char* characterLayer;
        bool laneCheckStillDue;
    };
    const Case cases[] = {
        {"platform", "Platform_Layer1", 14, "Character_Layer1", false},
        {"platform", "Platform_Layer", 13, "Character_Layer", false},
        {"platform", "Default", 16, "Lane Unset", false},  // a platform of no lane: check done, no change
        {"Untagged", "Platform_Layer1", 16, "Lane Unset", true},  // not a platform: check stays due
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " / " + c.platformLayer);
        Rebuild();
        ground->tag = c.tag;
        ground->GetComponent<engine::SpriteRenderer>()->sortingLayerName = c.platformLayer;
        bodyPart->sortingLayerName = "Lane Unset";
        dust->sortingLayerName = "Lane Unset";
        StartRun();
        Touch(0.05f);
        Run(0.1f);
        EXPECT_EQ(character->layer, 16);  // in the air
        ASSERT_TRUE(Land());
        Run(0.1f);
        EXPECT_EQ(character->layer, c.physicsLayer);
        EXPECT_EQ(bodyPart->sortingLayerName, c.characterLayer);
        EXPECT_EQ(dust->sortingLayerName, c.characterLayer);
        EXPECT_EQ(script->jumped, c.laneCheckStillDue);
    }
}

TEST_F(MovementTest, OnAMapFromTheTiledEditorEachLandingTakesTheLaneOfItsPlatform) {
    // The map as the game reads it: each lane a tile layer, its ground a collider beside the tiles.
    UseGameContent();
    const std::filesystem::path file =
        std::filesystem::path(BRAMBLE_TEST_DIR) / "fixtures/maps/two-lanes.json";
    engine->SetSceneSource(std::make_shared<engine::ContentLoader>());
    engine::Template lanes{"two-lanes", file, engine::TiledMap::Convert(file, "two-lanes").description};
    ASSERT_NO_THROW(engine::ContentLoader::Check(lanes.root, file.string(), ""));
    ASSERT_NE(engine->Instantiate(lanes, {}, 0, &map->transform()), nullptr);
    ground->SetActive(false);  // only the converted map's ground
    const auto& layers = engine::ProjectSettings::Current().layers;
    script->WhatIsGround = engine::LayerMask::Of({layers.at("Ground"), layers.at("Platform2")});
    character->transform().SetPosition({2, 1.05f, 0});
    StartRun();
    ASSERT_TRUE(script->isGrounded);
    EXPECT_EQ(Report()["laneChanges"], 0);

    // Up onto the upper lane (tiles x 12 to 18, top at y 2.4)...
    while (character->transform().Position().x < 8) engine->Tick(1.0f / 60);
    Touch(0.3f);
    ASSERT_TRUE(Land());
    EXPECT_NEAR(character->transform().Position().y, 2.4f, 0.05f);
    EXPECT_EQ(character->layer, layers.at("Lane2"));
    EXPECT_EQ(bodyPart->sortingLayerName, "Character_Layer1");
    EXPECT_EQ(dust->sortingLayerName, "Character_Layer1");
    EXPECT_EQ(script->laneChanges, 1);
    // ...and off its end, down onto the ground of the first lane.
    ASSERT_TRUE(UntilFalling());
    ASSERT_TRUE(Land());
    EXPECT_NEAR(character->transform().Position().y, 1, 0.05f);
    EXPECT_EQ(character->layer, layers.at("Lane1"));
    EXPECT_EQ(bodyPart->sortingLayerName, "Character_Layer");
    EXPECT_EQ(dust->sortingLayerName, "Character_Layer");
    Run(0.1f);
    EXPECT_EQ(Report()["laneChanges"], 2);
}

TEST_F(MovementTest, ATapUnderTheUpperLaneOfLevelThreeFallsBackToTheGroundWithItsHeadOut) {
    // Level 1-3 as the game converts it: an upper lane one row above the reach of a tap. A tap
    // under it puts the head up through the one-way platform; the character must come back down
    // to the ground, not hang from the platform by its head.
    const std::filesystem::path content = UseGameContent();
    const std::filesystem::path file = content / "maps/stage1-level3.json";
    engine->SetSceneSource(std::make_shared<engine::ContentLoader>());
    // Its tile layers alone: the ground and the upper lane with their colliders.
    nlohmann::json converted = engine::TiledMap::Convert(file, "1-3").description;
    nlohmann::json tileLayers = nlohmann::json::array();
    for (auto& layer : converted["children"])
        for (auto& child : layer.value("children", nlohmann::json::array()))
            if (child["name"].get<std::string>().rfind("ground ", 0) == 0) {
                tileLayers.push_back(layer);
                break;
            }
    converted["children"] = tileLayers;
    converted.erase("set");
    engine::Template level{"1-3", file, converted};
    ASSERT_NE(engine->Instantiate(level, {}, 0, &map->transform()), nullptr);
    ground->SetActive(false);
    const auto& layers = engine::ProjectSettings::Current().layers;
    script->WhatIsGround = engine::LayerMask::Of({layers.at("Ground"), layers.at("Platform2")});
    // The game's character: its capsule, jump and run.
    auto* capsule = character->GetComponent<engine::CapsuleCollider2D>();
    capsule->size = {0.6f, 1.5f};
    capsule->offset = {0, 0.78f};
    script->speed = 7;
    script->jumpForce = 11;
    script->jumpTime = 0.24f;
    character->transform().SetPosition({17, 4.05f, 0});
    StartRun();
    ASSERT_TRUE(Land());
    float groundY = character->transform().Position().y;
    ASSERT_NEAR(groundY, 4, 0.05f);
    while (character->transform().Position().x < 22) engine->Tick(1.0f / 60);  // under the lane
    float peak = 0;
    input->InjectPointerDown(100, 100);
    engine->Tick(1.0f / 60);
    input->InjectPointerUp(100, 100);
    for (int i = 0; i < 30; ++i) {
        engine->Tick(1.0f / 60);
        peak = std::max(peak, character->transform().Position().y);
    }
    ASSERT_GT(peak + capsule->offset.y + capsule->size.y / 2, 7) << "the head came up through the lane";
    ASSERT_LT(peak, 6.9f) << "the feet did not reach its top";
    Run(0.6f);
    EXPECT_NEAR(character->transform().Position().y, groundY, 0.05f) << "back on the ground";
    EXPECT_TRUE(script->isGrounded);
}

}  // namespace
}  // namespace game::testing
