// World actors and the follow camera around a running character.
#include "game/level/monster_script.h"
#include "level_fixture.h"

namespace game::testing {
namespace {

// Checks the camera and the monsters by their positions after simulated time. Each test sets its
// fields first, such as the camera bound or a monster's limit, then alternates `Run` with checks.
// The walker needs `StartRun`, because the approaching character sets it off; the hopper runs
// without it.
class WorldActorsTest : public LevelTest {
  public:
    /// A walking monster on the ground at `x` with its own body.
    MonsterScript& Walker(float x, float minX) {
        engine::GameObject& m = Enemy(x);
        auto& rb = m.AddComponent<engine::Rigidbody2D>();
        rb.freezeRotation = true;
        auto& monster = *m.GetComponent<MonsterScript>();
        // Negative speed walks toward smaller x, so `minX` has to lie below the start `x`.
        monster.speed = -2;
        monster.minX = minX;
        return monster;
    }
};

TEST_F(WorldActorsTest, TheFollowCameraStaysOnItsBoundAndStandsStillWhilePaused) {
    cameraWork->GetComponent<engine::VirtualCamera>()->SetEnabled(false);  // the follow camera alone
    // Set before `StartRun`, since the follow camera is expected to hold this bound right after
    // it.
    controller->cameraMaxX = {4};
    StartRun();
    auto* follow = camera->GetComponent<Camera2DFollow>();
    EXPECT_FLOAT_EQ(follow->maxX, 4);
    Run(0.3f);
    GameManager::gamePaused = true;
    engine::Vec3 held = camera->transform().Position();
    Run(0.3f);
    EXPECT_EQ(camera->transform().Position(), held);
    GameManager::gamePaused = false;
    Run(2);
    EXPECT_GT(character->transform().Position().x, 10);
    EXPECT_FLOAT_EQ(camera->transform().Position().x, 4);
    EXPECT_FLOAT_EQ(camera->transform().Position().z, -10);
}

TEST_F(WorldActorsTest, AWalkingMonsterWaitsForTheCharacterAndIsRemovedAtItsLimit) {
    MonsterScript& monster = Walker(20, 18);
    // Taken while the monster exists: `monster` dangles once the object is removed, whereas the
    // ref can still be tested and is then false.
    engine::Ref<engine::GameObject> ref = monster.gameObject().SelfRef();
    StartRun();
    EXPECT_TRUE(monster.moveMonster);
    EXPECT_NEAR(monster.transform().Position().x, 20, 0.01) << "more than 12 away: it waits";
    Run(2.0f);  // the character comes within 12
    EXPECT_LT(monster.transform().Position().x, 20);
    // From 20 to 18 at 2 units per second takes about 1 s, so this run outlasts the walk.
    Run(2.0f);
    EXPECT_FALSE(ref) << "removed at minX";
}

TEST_F(WorldActorsTest, AHoppingMonsterHopsInPlace) {
    engine::GameObject& m = Enemy(3);
    auto& monster = *m.GetComponent<MonsterScript>();
    monster.isStill = true;
    monster.delayTime = 0.1f;
    monster.speed = -2;
    Run(0.1f + 0.15f);
    EXPECT_GT(m.transform().Position().y, 0.1f);
    Run(0.43f);
    EXPECT_NEAR(m.transform().Position().y, 0, 0.02) << "and back down";
    // The speed of -2 must not move a monster that is still.
    EXPECT_FLOAT_EQ(m.transform().Position().x, 3);
}

}  // namespace
}  // namespace game::testing
