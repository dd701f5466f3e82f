// What the character touches: coins, enemies (stomp, kill, powered), obstacles, and the ends of a run.
#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "game/level/monster_script.h"
#include "level_fixture.h"

namespace game::testing {
namespace {

// Drives a started run into coins, enemies, obstacles and end lines, then checks the flags, score
// and speed on the script, the controller, the HUD and the report. A test either places a tagged
// box ahead and lets physics make the contact, or passes a built contact to OnCollisionEnter2D
// when the exact point matters. Rebuild gives a fresh scene, so StartRun, power-ups and script
// settings have to be repeated after it. Objects that a contact may destroy are held by Ref, which
// turns false once they are gone.
class ContactsTest : public LevelTest {
  protected:
    /// A pickup trigger on the character's path at height 0.8 (its middle).
    engine::GameObject& OnPath(const std::string& tag, float x) {
        // The last argument makes the box a trigger, so the character runs through it. With a
        // height of 0.4 around 0.8 it spans y 0.6 to 1.0.
        engine::GameObject& o = Box(tag, tag, kPickupLayer, {x, 0.8f}, {0.4f, 0.4f}, true);
        AttachActor(o);
        return o;
    }
    /// True if the character was killed by an enemy.
    bool Killed() const { return script->stopMove && !script->gameStart; }
};

TEST_F(ContactsTest, CoinsCountOneTwoFiveAndFifteenAndALargeCoinOnlyScores) {
    StartRun();
    float x = character->transform().Position().x;
    // These are Refs because the coins are destroyed during the run, and a plain reference would
    // dangle by the time it is checked.
    engine::Ref<engine::GameObject> coins[] = {
        OnPath("coin", x + 1).SelfRef(), OnPath("coinX2", x + 2).SelfRef(), OnPath("coinX5", x + 3).SelfRef(),
        OnPath("speedBoostCoin", x + 4).SelfRef()};
    engine::Ref<engine::GameObject> large = OnPath("largeCoin", x + 5).SelfRef();
    engine::Log::BeginCapture();
    // At 6 units a second the last pickup, 5 units ahead, is reached in under a second, so 1.5 s
    // covers all five.
    Run(1.5f);
    for (auto& coin : coins) EXPECT_FALSE(coin) << "collected coins are removed";
    EXPECT_FALSE(large);
    EXPECT_EQ(script->coinsCollected, 1 + 2 + 5 + 15);
    // Each coin is worth 10 points, so 1 + 2 + 5 + 15 = 23 coins give 230. The large coin adds 50
    // points and no coins, which makes 280.
    EXPECT_EQ(script->score, 23 * 10 + 50);
    EXPECT_EQ(controller->coins, 23);
    EXPECT_EQ(coinsPanel->transform().GetChild(1)->gameObject().GetComponent<engine::Text>()->text, "23");
    EXPECT_EQ(scorePanel->transform().GetChild(0)->gameObject().GetComponent<engine::Text>()->text, "280");
    EXPECT_TRUE(engine::Log::Saw("Large Coin"));
    // The speed-boost coin raises the running speed for the rest of the run.
    EXPECT_FLOAT_EQ(script->speed, 7);
    EXPECT_FLOAT_EQ(script->defaultSpeed, 7);
    EXPECT_EQ(Report()["coins"], 23);
    EXPECT_EQ(Report()["score"], 280);
}

TEST_F(ContactsTest, FallingOntoAnEnemyStompsItAndBouncesHigherThanAJump) {
    StartRun();
    float x = character->transform().Position().x + 1;
    engine::Ref<engine::GameObject> enemy = Enemy(x).SelfRef();
    character->transform().SetPosition({x, 1.2f, 0});
    body->SetVelocity({0, 0});
    float bounce = 0;
    // Ticks frame by frame so that the velocity is read in the frame of the stomp, before gravity
    // eats into the bounce. The limit of 60 frames ends the loop if no stomp happens.
    for (int i = 0; i < 60 && !script->hitEnemy; ++i) {
        engine->Tick(1.0f / 60);
        bounce = body->Velocity().y;
    }
    ASSERT_TRUE(script->hitEnemy);
    EXPECT_FALSE(enemy);
    // The expected bounce is 13.5. The tolerance of 1 leaves room for gravity within the same
    // frame.
    EXPECT_NEAR(bounce, 1.5f * 9, 1.0f);
    EXPECT_EQ(script->score, 100);
    EXPECT_FALSE(Killed());

    // In the air with the feet check already over the enemy but below its top: no stomp, and
    // running into its side kills.
    Rebuild();
    // Set again on the new script, because Rebuild has replaced the one used above.
    script->checkRadius = 0.4f;  // wider than the character, so it reaches the enemy first
    StartRun();
    x = character->transform().Position().x;
    // The enemy is 0.6 wide, so its left edge stands at x + 0.35. Its top is at 0.6, above the
    // character's y of 0.45, which is why this counts as a side contact.
    Enemy(x + 0.65f);
    character->transform().SetPosition({x, 0.45f, 0});
    body->SetVelocity({6, 0});
    Run(0.3f);
    EXPECT_FALSE(script->hitEnemy);
    EXPECT_TRUE(Killed());
}

TEST_F(ContactsTest, ALandingOnAMonsterStompsItWhereverTheStepsFallAndASideHitStillKills) {
    // The character comes down on a walking or a hopping monster at several speeds, its start
    // height shifted by quarters of one step's fall, so the steps end at every depth past the
    // monster's top; and it runs into the monster's side.
    enum class Kind { walker, hopper };
    struct Case {
        Kind kind;
        float fallSpeed;  // downwards at the start (units/s)
        float phase;      // start height shift, in steps of fall
        float across;     // where over the monster's top the landing aims (0 middle, -0.3 front)
        bool fromAbove;   // false: runs along the ground into its side
    };
    std::vector<Case> cases;
    for (Kind kind : {Kind::walker, Kind::hopper})
        for (float v : {4.0f, 12.0f, 20.0f})
            for (float phase : {0.0f, 0.25f, 0.5f, 0.75f})
                for (float across : {0.0f, -0.3f}) cases.push_back({kind, v, phase, across, true});
    cases.push_back({Kind::walker, 0, 0, 0, false});
    cases.push_back({Kind::hopper, 0, 0, 0, false});
    for (const Case& c : cases) {
        std::ostringstream name;
        name << (c.kind == Kind::walker ? "walker" : "hopper") << " v " << c.fallSpeed << " phase " << c.phase
             << " across " << c.across << (c.fromAbove ? "" : " side");
        SCOPED_TRACE(name.str());
        Rebuild();
        // The game's characters: feet a little above the pivot, the capsule's bottom a little
        // above them, and the check's reach.
        character->GetComponent<engine::CapsuleCollider2D>()->offset = {0, 0.83f};
        script->feetPos->transform().SetLocalPosition({0.05f, 0.02f, 0});
        script->checkRadius = 0.16f;
        StartRun();
        const float dt = 0.02f, g = 30, run = script->speed;
        const float monsterSpeed = c.kind == Kind::walker ? -1.6f : 0;
        float x = character->transform().Position().x;
        // The two monsters' boxes: walker 0.9 x 0.62, hopper 0.8 x 0.7.
        const engine::Vec2 box =
            c.kind == Kind::walker ? engine::Vec2{0.9f, 0.62f} : engine::Vec2{0.8f, 0.7f};
        float monsterX = x + 3;
        float h = 0.5f + c.phase * c.fallSpeed * dt;
        if (c.fromAbove) {
            // Dropped from h above the top; the monster is where the feet come down.
            float t = (-c.fallSpeed + std::sqrt(c.fallSpeed * c.fallSpeed + 2 * g * h)) / g;
            monsterX = x + run * t - monsterSpeed * t - c.across;
        }
        engine::GameObject* monster = &Enemy(monsterX, box.y);
        monster->GetComponent<engine::BoxCollider2D>()->size = box;
        if (c.fromAbove) {
            character->transform().SetPosition({x, box.y + h, 0});
            body->SetVelocity({run, -c.fallSpeed});
        }
        auto& ms = *monster->GetComponent<MonsterScript>();
        if (c.kind == Kind::walker) {
            auto& mb = monster->AddComponent<engine::Rigidbody2D>();
            mb.freezeRotation = true;
            ms.speed = monsterSpeed;
        } else {
            monster->AddComponent<engine::Rigidbody2D>().bodyType = engine::RigidbodyType2D::Kinematic;
            ms.isStill = true;
            ms.delayTime = 0;
        }
        engine::Ref<engine::GameObject> alive = monster->SelfRef();
        for (int i = 0; i < 100 && alive && !alive->IsDestroying() && !Killed(); ++i) Step();
        if (c.fromAbove) {
            EXPECT_FALSE(Killed());
            EXPECT_TRUE(!alive || alive->IsDestroying()) << "stomped";
            EXPECT_EQ(Report()["monstersStomped"], 1);
            EXPECT_TRUE(script->hitEnemy);
            EXPECT_GT(body->Velocity().y, 9) << "bounces off it";
        } else {
            EXPECT_TRUE(Killed()) << "a hit from the side";
            EXPECT_TRUE(alive && !alive->IsDestroying());
        }
    }
}

TEST_F(ContactsTest, RunningIntoAnEnemyKillsAndTheGameOverFollows) {
    StartRun();
    engine::GameObject& enemy = Enemy(character->transform().Position().x + 2);
    // A kill leaves the enemy in the scene, so this reference can still be read after the run.
    auto& monster = *enemy.GetComponent<MonsterScript>();
    // Long enough to reach the enemy, yet shorter than the delay of the game-over popup, which has
    // to be absent from the report at first.
    Run(0.6f);
    ASSERT_TRUE(Killed());
    EXPECT_FALSE(monster.moveMonster);
    EXPECT_TRUE(controller->stopGame);
    EXPECT_FALSE(camera->GetComponent<Camera2DFollow>()->followPlayer);
    EXPECT_TRUE(hitFace->enabled());
    EXPECT_FALSE(runFace->enabled());
    EXPECT_FLOAT_EQ(bodyPart->color.a, 0);  // the character vanishes
    // After a kill the fixture's body pointer must not be used, since its component no longer
    // exists.
    EXPECT_EQ(character->GetComponent<engine::Rigidbody2D>(), nullptr) << "the body is removed";
    EXPECT_EQ(Report()["outcome"], "killed");
    EXPECT_FALSE(Report().contains("gameOverPopUp"));
    Run(1 + 2 * GameManager::gameSpeed + 0.2f);  // the delayed call, then the hit picture's hop
    EXPECT_EQ(Report()["gameOverPopUp"], true);
}

TEST_F(ContactsTest, OnlyAContactAtTheEnemysLeftEdgeKills) {
    struct Case {
        float rightOfEdge;
        bool kills;
    };
    // The limit lies 0.05 to the right of the enemy's left edge: 0.049 still kills and 0.051 does
    // not. Points left of the edge kill too.
    const Case cases[] = {{-0.1f, true}, {0.0f, true}, {0.049f, true}, {0.051f, false}, {0.3f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rightOfEdge);
        // A kill ends the run and removes the body, so each case needs its own scene.
        Rebuild();
        StartRun();
        engine::GameObject& enemy = Enemy(10);
        Step();
        float edge = enemy.GetComponent<engine::Collider2D>()->bounds().min.x;
        // An enemy placed at x 10 with a half width of 0.3 has its left edge at 9.7.
        ASSERT_NEAR(edge, 9.7f, 1e-4);
        // Capture begins right before the call, because the position line is read below as the
        // first captured entry.
        engine::Log::BeginCapture();
        script->OnCollisionEnter2D(ContactWith(enemy, {edge + c.rightOfEdge, 0.3f}));
        EXPECT_EQ(Killed(), c.kills);
        EXPECT_EQ(engine::Log::Saw("Contact With Enemy But No Gameover"), !c.kills);
        // The contact position line: contact x, the edge and the edge plus the allowance.
        ASSERT_FALSE(engine::Log::Captured().empty());
        std::istringstream line(engine::Log::Captured().front());
        float cx = 0, mx = 0, limit = 0;
        line >> cx >> mx >> limit;
        EXPECT_NEAR(cx, edge + c.rightOfEdge, 1e-4);
        EXPECT_NEAR(mx, edge, 1e-4);
        EXPECT_NEAR(limit, edge + 0.05f, 1e-4);
        EXPECT_FALSE(enemy.IsDestroying()) << "an unpowered character never destroys on contact";
    }
}

TEST_F(ContactsTest, APoweredCharacterDestroysEnemiesOnAnyContactAndBouncesOnlyFromAbove) {
    struct Case {
        const char* tag;
        const char* name;
        float characterY;
        bool bounces;
    };
    // The character's y is compared with the enemy's top at 0.6. At 0 and 0.3 it gets no bounce,
    // at 0.7 it does, and the case at 0.6 shows that the top itself counts as above.
    const Case cases[] = {
        {"bigPotion", "bigPotion", 0.0f, false},
        {"bigPotion", "bigPotion", 0.7f, true},
        {"fireball", "fireball", 0.3f, false},
        {"speedBoost", "Yellow Speed Boost", 0.0f, false},
        {"speedBoost", "Yellow Speed Boost", 0.6f, true},  // exactly at the enemy's top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at y " + std::to_string(c.characterY));
        Rebuild();
        StartRun();
        Take(c.tag, c.name);
        // Read after the power-up is taken, so points from taking it stay out of the difference.
        int before = script->score;
        float x = character->transform().Position().x;
        engine::GameObject& enemy = Enemy(x + 0.3f);
        engine::Ref<engine::GameObject> alive = enemy.SelfRef();
        character->transform().SetPosition({x, c.characterY, 0});
        // Cleared so that a true value afterwards can come only from this contact.
        script->hitEnemy = false;
        // The downward speed of 1 is a marker: it is still -1 after a contact without a bounce and
        // 13.5 after one with it.
        body->SetVelocity({script->speed, -1});
        // Contact in the enemy's middle: no kill in any case.
        script->OnCollisionEnter2D(ContactWith(enemy, {x + 0.3f, 0.3f}));
        // Destruction may be pending or already done when the call returns, so both states are
        // accepted.
        EXPECT_TRUE(!alive || alive->IsDestroying());
        EXPECT_FALSE(Killed());
        EXPECT_EQ(script->score - before, 100);
        EXPECT_EQ(script->hitEnemy, c.bounces);
        EXPECT_NEAR(body->Velocity().y, c.bounces ? 13.5f : -1.0f, 1e-3);
    }
}

TEST_F(ContactsTest, RunningIntoAnObstacleReboundsAndRecovers) {
    StartRun();
    float x = character->transform().Position().x;
    // The wall's near side is at x + 1.75, so the character hits it well within the half second
    // that follows.
    Box("Wall", "obstacle", kObstacleLayer, {x + 2, 1.5f}, {0.5f, 3}, false);
    Run(0.5f);
    ASSERT_TRUE(script->stopJump);
    EXPECT_TRUE(controller->stopGame);
    // The rebound is minus half the running speed. The default speed keeps its 6, the value the
    // run returns to at the end of this test.
    EXPECT_FLOAT_EQ(script->speed, -3);
    EXPECT_FLOAT_EQ(script->defaultSpeed, 6);
    // During the rebound the capsule is 0.46 wide instead of 0.5. The same pointer serves later to
    // check that the width is restored.
    auto* capsule = character->GetComponent<engine::CapsuleCollider2D>();
    EXPECT_NEAR(capsule->size.x, 0.46f, 1e-6);
    EXPECT_NEAR(capsule->offset.y, 1.057471f, 1e-6);
    EXPECT_TRUE(hitFace->enabled());
    float bounced = character->transform().Position().x;
    Run(0.4f);
    EXPECT_LT(character->transform().Position().x, bounced) << "runs backwards at half speed";
    Run(0.5f);  // 1 s after the rebound: standing still, collider and face restored
    EXPECT_FLOAT_EQ(script->speed, 0);
    EXPECT_FALSE(script->stopJump);
    EXPECT_FALSE(controller->stopGame);
    EXPECT_NEAR(capsule->size.x, 0.5f, 1e-6);
    EXPECT_FALSE(hitFace->enabled());
    // Recovery has two stages: the standstill checked above, then a return to full speed without
    // any input.
    Run(0.6f);
    EXPECT_FLOAT_EQ(script->speed, 6);
}

TEST_F(ContactsTest, AnObstacleTouchedFromAboveDoesNothingAndAPoweredOneBreaks) {
    StartRun();
    engine::GameObject& wall = Box("Wall", "obstacle", kObstacleLayer, {20, 0.5f}, {1, 1}, false);
    Step();
    float edge = wall.GetComponent<engine::Collider2D>()->bounds().min.x;
    // The point is on top of the wall and 0.2 past its left edge, so it is no frontal hit.
    script->OnCollisionEnter2D(ContactWith(wall, {edge + 0.2f, 1}));
    EXPECT_FLOAT_EQ(script->speed, 6);
    EXPECT_FALSE(script->stopJump);
    EXPECT_FALSE(wall.IsDestroying());

    Take("bigPotion", "bigPotion");
    int before = script->score;
    engine::Ref<engine::GameObject> alive = wall.SelfRef();
    // This time the point is at the left edge, halfway up the wall. The power-up breaks the wall
    // for 60 points, against 100 for an enemy.
    script->OnCollisionEnter2D(ContactWith(wall, {edge, 0.5f}));
    EXPECT_TRUE(!alive || alive->IsDestroying());
    EXPECT_EQ(script->score - before, 60);
    EXPECT_FLOAT_EQ(script->speed, 6) << "no rebound while powered";
}

TEST_F(ContactsTest, EachEndOfARunHasItsOwnState) {
    struct Case {
        const char* end;
        const char* tag;
        bool trigger;
        bool gameStartAfter;
        const char* popup;
    };
    // The finish is a trigger and clears gameStart. The border is solid and leaves gameStart true,
    // although the body stops moving in both cases.
    const Case cases[] = {{"finished", "endCollider", true, false, "completionPopUp"},
                          {"border", "border", false, true, "gameOverPopUp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        Rebuild();
        StartRun();
        engine::Ref<engine::GameObject> line =
            Box(c.tag, c.tag, kObstacleLayer, {character->transform().Position().x + 1.5f, 1.5f}, {0.3f, 3},
                c.trigger)
                .SelfRef();
        Run(0.5f);
        EXPECT_EQ(Report()["outcome"], c.end);
        EXPECT_EQ(script->gameStart, c.gameStartAfter);
        EXPECT_EQ(body->bodyType, engine::RigidbodyType2D::Static);
        EXPECT_TRUE(line) << "the finish line and the border stay";
        // The popup is delayed: it is missing from the report after 0.5 s and there after one more
        // second.
        EXPECT_FALSE(Report().contains(c.popup));
        Run(1.0f);
        EXPECT_EQ(Report()[c.popup], true);
    }
    // After the border the run is still on: a touch is taken (and used up) though nothing moves.
    float x = character->transform().Position().x;
    // This uses the scene left by the last case, so the border has to stay last in the table.
    // After the finish gameStart would be false.
    Touch(0.05f);
    EXPECT_FALSE(script->jump);
    Run(0.3f);
    EXPECT_FLOAT_EQ(character->transform().Position().x, x);
}

TEST_F(ContactsTest, TheFinishStopsFollowingAndHidesThePowerUp) {
    StartRun();
    Take("magnetPowerUp", "magnet");
    // Checked first, so that the hidden image at the end is a real change.
    EXPECT_TRUE(powerUpImage->activeSelf());
    Box("End", "endCollider", kObstacleLayer, {character->transform().Position().x + 1.5f, 1.5f}, {0.3f, 3},
        true);
    Run(0.5f);
    EXPECT_FALSE(script->gameStart);
    EXPECT_FALSE(character->GetComponent<engine::Animator>()->enabled());
    // The end comes in two steps: the run and the animator stop at the line, while following and
    // the power-up display end within the next second.
    Run(1.0f);
    EXPECT_FALSE(camera->GetComponent<Camera2DFollow>()->followPlayer);
    EXPECT_FALSE(powerUpImage->activeSelf());
    EXPECT_EQ(controller->count, 0);
}

}  // namespace
}  // namespace game::testing
