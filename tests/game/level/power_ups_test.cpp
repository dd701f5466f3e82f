// Power-ups and speed boosts: item levels by name, the magnet field, replacing one power-up by
// another, the fireball's second timer, a speed boost during a fireball, and launches.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "game/level/cannon_script.h"
#include "game/level/coin_script.h"
#include "game/level/large_coin_script.h"
#include "game/level/speed_boost_script.h"
#include "game/level/spring_board_script.h"
#include "game/state/sound_manager.h"
#include "level_fixture.h"

namespace game::testing {
namespace {

// Drives the character script through pickups, boosts and launches and reads its fields and
// effects back after measured amounts of play. A test calls StartRun, hands over a tagged object
// with Take or through a collision handler, and lets Run advance the game. The timer tests rest on
// one rate: a power-up timer takes one frame time, 1/60, off powerTime per 0.2 s, so a second
// timer left running shows as a doubled loss. The table-driven tests call Rebuild before each row.
class PowerUpsTest : public LevelTest {
  protected:
    /// Power-up time counted down over `seconds` of play.
    float CountedOver(float seconds) {
        // The result is a plain difference, so it holds only if no pickup refills powerTime
        // meanwhile and it does not run out early. One timer loses about 5/60 in a second, two
        // would lose about 10/60.
        float before = script->powerTime;
        Run(seconds);
        return before - script->powerTime;
    }
    /// A coin-like pickup with its mover, inside the magnet field above the character.
    template <class Mover>
    Mover& InField(const std::string& tag, float dx, float dy) {
        engine::Vec3 p = character->transform().Position();
        engine::GameObject& o = Box(tag, tag, kPickupLayer, {p.x + dx, p.y + dy}, {0.3f, 0.3f}, true);
        return o.AddComponent<Mover>();
    }
};

// The tag picks the kind of power-up and the object's name its strength. Names are matched
// exactly: with a capital M the magnet still scores and sets its time, but the radius stays. A
// fireball raises the speed from 6 to 9, fireball2 to 10.2.
TEST_F(PowerUpsTest, ThePickupsNameIsItsItemLevel) {
    struct Case {
        const char* tag;
        const char* name;
        float radius, powerTime, speed, scale;
        bool poweredUp;
    };
    // Before each pickup: radius 4 (default 3), powerTime 0.7, speed 6, scale 1.
    const Case cases[] = {
        {"magnetPowerUp", "magnet", 3, 1, 6, 1, false},   {"magnetPowerUp", "magnet3", 9, 1, 6, 1, false},
        {"magnetPowerUp", "Magnet", 4, 1, 6, 1, false},  // unknown name keeps the radius
        {"bigPotion", "bigPotion", 4, 1, 6, 1.3f, true},  {"bigPotion", "bigPotion2", 4, 1, 6, 1.55f, true},
        {"bigPotion", "potion", 4, 1, 6, 1, true},  // unknown name: no growth
        {"luckyBlast", "luckyBlast1", 4, 2, 6, 1, false}, {"luckyBlast", "luckyBlast3", 4, 4, 6, 1, false},
        {"luckyBlast", "blast", 4, 0.7f, 6, 1, false},  // unknown name keeps powerTime
        {"fireball", "fireball", 4, 1, 9, 1, true},       {"fireball", "fireball2", 4, 1.2f, 10.2f, 1, true},
        {"fireball", "fire", 4, 0.7f, 6, 1, true},  // unknown name keeps powerTime and speed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rebuild();
        StartRun();
        // These starting values differ from those a known name sets, so a kept value can be told
        // from a reset one: "magnet" must bring the radius from 4 down to 3, while "Magnet" must
        // leave it at 4. Likewise 0.7 cannot be mistaken for the usual 1.
        script->checkRadiusForMagneticField = 4;
        script->powerTime = 0.7f;
        int before = script->score;
        Take(c.tag, c.name);
        EXPECT_FLOAT_EQ(script->checkRadiusForMagneticField, c.radius);
        EXPECT_FLOAT_EQ(script->powerTime, c.powerTime);
        EXPECT_FLOAT_EQ(script->timeSpree, c.powerTime);
        EXPECT_FLOAT_EQ(script->speed, c.speed);
        EXPECT_EQ(script->isPoweredUp, c.poweredUp);
        EXPECT_EQ(script->score - before, 40);
        EXPECT_TRUE(powerUpImage->activeSelf());
        Run(0.5f);
        EXPECT_NEAR(character->transform().LocalScale().x, c.scale, 1e-4);
        EXPECT_EQ(Report()["powerUps"], 1);
    }
}

// The coins are placed about 2.2, 2.7 and 2.5 units from the character, within the radius of 3
// that "magnet" sets, yet one step may mark just one of them. The final count shows that later
// steps take the others.
TEST_F(PowerUpsTest, TheMagnetCatchesOneObjectPerStep) {
    script->coinSpeedTowardsCharacter = 20;  // fast enough to catch up with a running character
    StartRun();
    Take("magnetPowerUp", "magnet");
    script->magneticPowerActive = false;  // held back while the coins start
    CoinScript* coins[] = {&InField<CoinScript>("coin", 1, 2), &InField<CoinScript>("coinX2", 1.5f, 2.2f),
                           &InField<CoinScript>("coinX5", 0.5f, 2.4f)};
    // One frame with the field off gets the new coins going. With the field on, a coin could
    // already be caught here, and the count after the single step below would not be exact.
    engine->Tick(1.0f / 60);
    script->magneticPowerActive = true;
    Step();
    int caught = 0;
    for (auto* c : coins) caught += c->isMagnetActive ? 1 : 0;
    EXPECT_EQ(caught, 1);
    // Caught coins fly to the character and are collected one after the other.
    Run(3);
    EXPECT_EQ(script->coinsCollected, 1 + 2 + 5);
}

// The offset (1, 2.5) puts the box about 2.7 units away, inside the radius of 3, so a tag that is
// not caught is refused for its kind and not for its distance.
TEST_F(PowerUpsTest, TheMagnetTakesCoinsLargeCoinsAndSpeedBoostsButNeverBoostCoinsOrStars) {
    struct Case {
        const char* tag;
        bool caught;
    };
    const Case cases[] = {{"coin", true},      {"coinX2", true},     {"coinX5", true},
                          {"largeCoin", true}, {"speedBoost", true}, {"speedBoostCoin", false},
                          {"star", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Rebuild();
        StartRun();
        Take("magnetPowerUp", "magnet");
        // Every mover is present, so only the tag decides.
        engine::Vec3 p = character->transform().Position();
        engine::GameObject& o = Box(c.tag, c.tag, kPickupLayer, {p.x + 1, p.y + 2.5f}, {0.3f, 0.3f}, true);
        auto& coin = o.AddComponent<CoinScript>();
        auto& large = o.AddComponent<LargeCoinScript>();
        large.maxHeight = p.y + 2.7f;
        large.bounceSpeed = 0.5f;
        auto& boost = o.AddComponent<SpeedBoostScript>();
        // Tells whether the object still exists. It is asserted before the flags are read, because
        // coin, large and boost are plain C++ references into the object and would dangle if it
        // had been collected and destroyed.
        engine::Ref<engine::GameObject> alive = o.SelfRef();
        engine->Tick(1.0f / 60);
        Step();
        Step();  // a caught one has not reached the character yet
        ASSERT_TRUE(alive);
        EXPECT_EQ(coin.isMagnetActive || large.isMagnetActive || boost.isMagnetActive, c.caught);
        EXPECT_FLOAT_EQ(coin.coinSpeed + large.coinSpeed + boost.coinSpeed, c.caught ? 5.0f : 0.0f);
    }
}

TEST_F(PowerUpsTest, ANewPowerUpReplacesTheOldOneAndItsTimer) {
    StartRun();
    Take("magnetPowerUp", "magnet");
    Run(0.5f);
    Take("bigPotion", "bigPotion");
    EXPECT_FALSE(script->magneticPowerActive);
    EXPECT_TRUE(script->bigPowerOn);
    EXPECT_FLOAT_EQ(script->powerTime, 1) << "a fresh timer from the new item level";
    // One timer: one frame time per 0.2 s, five steps a second at 60 frames per second.
    float single = CountedOver(1);
    // The slack of 1.5 frame times allows for a timer step falling just inside or outside the
    // one-second window. It is too small to let a second timer pass, which would bring the loss to
    // about 10/60.
    EXPECT_NEAR(single, 5.0f / 60, 1.5f / 60);
    Take("luckyBlast", "luckyBlast");
    EXPECT_FALSE(script->bigPowerOn);
    EXPECT_FALSE(script->isPoweredUp);
    EXPECT_TRUE(script->luckyBlastOn);
    EXPECT_NEAR(CountedOver(1), single, 1.5f / 60);
}

TEST_F(PowerUpsTest, AFireballTakenDuringAMagnetRunsOnOneTimerForItsFullTime) {
    StartRun();
    Take("magnetPowerUp", "magnet");
    Run(0.3f);
    Take("fireball", "fireball");
    EXPECT_TRUE(script->hasFireBallPowerUp);
    EXPECT_FALSE(script->magneticPowerActive);
    const float single = 5.0f / 60;  // one frame time per 0.2 s
    EXPECT_NEAR(CountedOver(1), single, 1.5f / 60) << "the magnet's timer stopped";
    // fireballTimer 1 lasts 60 steps of 0.2 s: 12 s from the pickup.
    float lasted = 1;
    // lasted starts at 1 because CountedOver has already played one second. The limit of 20 ends
    // the loop if the fireball does not stop, so the test fails on the duration check instead of
    // hanging.
    while (script->hasFireBallPowerUp && lasted < 20) {
        Run(0.1f);
        lasted += 0.1f;
    }
    // The tolerance covers the 0.1 s polling interval and the 0.2 s timer step, which together can
    // shift the measured end by about 0.3 s.
    EXPECT_NEAR(lasted, 12, 0.35f);
    EXPECT_FALSE(script->isPoweredUp);
    EXPECT_FLOAT_EQ(script->speed, 6);
    EXPECT_FALSE(powerUpImage->activeSelf());
    EXPECT_EQ(controller->count, 0);

    // No second timer is left counting: a power-up taken during a fireball runs at the single rate.
    Take("magnetPowerUp", "magnet");
    Run(0.3f);
    Take("fireball", "fireball");
    Run(1);
    Take("luckyBlast", "luckyBlast");
    EXPECT_NEAR(CountedOver(1), single, 1.5f / 60);
}

// Two clocks overlap. Counted from the fireball, its timer ends at about 1.2 s; the boost is taken
// at 0.3 s and ends about 2.4 s later, at 2.7 s. The checks fall at 0.8, 1.8 and 3.3 s, so the
// middle one finds the fireball's timer gone and the boost still running.
TEST_F(PowerUpsTest, ASpeedBoostDuringAFireballEndsTheFireballEffectButNotItsTimer) {
    script->fireballTimer = 0.1f;  // 6 timer steps: about 1.2 s
    script->speedTimer = 0.2f;     // blue: 0.4, 24 steps of 0.1 s: about 2.4 s
    StartRun();
    Take("fireball", "fireball");
    EXPECT_FLOAT_EQ(script->speed, 9);
    Run(0.3f);
    Take("speedBoost", "Blue Speed Boost");
    EXPECT_FALSE(script->hasFireBallPowerUp);
    // The effect flag goes at once but isPoweredUp stays, because the fireball's timer clears it
    // and is still running.
    EXPECT_TRUE(script->isPoweredUp);
    EXPECT_TRUE(script->hasSpeedBoost);
    EXPECT_TRUE(script->gotSpeedBoost);
    // The boost works from the base speed of 6 and gives 9.6; multiplying the fireball's 9 would
    // give 14.4.
    EXPECT_FLOAT_EQ(script->speed, 6 * 1.6f);
    // A blue boost doubles speedTimer to 0.4, and one frame time is already off after the pickup:
    // 0.4 - 0.0167 = 0.3833.
    EXPECT_NEAR(script->speedTime, 0.4f - 1.0f / 60, 1e-4) << "its first step counts a frame at once";
    auto* blue = script->trailList[1].get();
    EXPECT_EQ(script->speedTrail.get(), blue);
    EXPECT_TRUE(blue->enabled());
    Run(0.5f);
    EXPECT_FLOAT_EQ(blue->time, script->speedTime) << "the trail shortens with the boost";
    EXPECT_LT(script->speedTime, 0.4f);
    Run(1.0f);
    EXPECT_FALSE(script->isPoweredUp) << "the fireball's timer ran out";
    EXPECT_TRUE(script->hasSpeedBoost);
    Run(1.5f);
    EXPECT_FALSE(script->hasSpeedBoost);
    EXPECT_FLOAT_EQ(script->speed, 6);
    EXPECT_FALSE(blue->enabled());
    EXPECT_FLOAT_EQ(blue->time, 0);
}

// The cannon gives the body a velocity of 8 across but leaves the script's speed at 6 and turns
// the character by -52. The spring board copies its 10 into the speed and leaves the character
// upright. After landing both must be back at speed 6, no turn and camera size 5.
TEST_F(PowerUpsTest, ACannonKeepsTheSpeedAndASpringBoardSetsItBothLandAtTheDefaultSpeed) {
    struct Case {
        const char* tag;
        float launchSpeed, launchForce;
        float speedInFlight;
        float turn;
    };
    const Case cases[] = {{"cannon", 8, 12, 6, -52}, {"springBoard", 10, 14, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Rebuild();
        StartRun();
        Take("bigPotion", "bigPotion");
        float x = character->transform().Position().x;
        engine::GameObject& launcher =
            Box(c.tag, c.tag, kObstacleLayer, {x + 20, 0.5f}, {1, 1}, std::string(c.tag) == "cannon");
        Make("LaunchPoint", &launcher.transform(), {0, 1});
        // The handlers are called by hand, so the launcher can stand 20 units away and the move to
        // the launch point is plain in the position check. A cannon reacts to a trigger, a spring
        // board to a collision contact.
        if (std::string(c.tag) == "cannon") {
            auto& values = launcher.AddComponent<CannonScript>();
            values.cannonSpeed = c.launchSpeed;
            values.cannonForce = c.launchForce;
            script->OnTriggerEnter2D(*launcher.GetComponent<engine::Collider2D>());
        } else {
            auto& values = launcher.AddComponent<SpringBoardScript>();
            values.springSpeed = c.launchSpeed;
            values.springForce = c.launchForce;
            script->OnCollisionEnter2D(ContactWith(launcher, {x + 20, 1}));
        }
        EXPECT_NEAR(character->transform().Position().x, x + 20, 1e-4) << "moved to the launch point";
        EXPECT_EQ(body->Velocity(), (engine::Vec2{c.launchSpeed, c.launchForce}));
        EXPECT_FLOAT_EQ(script->speed, c.speedInFlight);
        EXPECT_FLOAT_EQ(character->transform().LocalRotation(), c.turn);
        EXPECT_TRUE(script->inCannon);
        EXPECT_FLOAT_EQ(cameraWork->GetComponent<engine::VirtualCamera>()->orthographicSize, 7);
        EXPECT_FALSE(script->isPoweredUp) << "a launch cuts the power-up short";
        EXPECT_FALSE(script->bigPowerOn) << "and ends it";
        EXPECT_FALSE(powerUpImage->activeSelf());
        Run(0.3f);
        // A fatal assertion leaves the whole test function, so a failed landing also skips the
        // remaining rows.
        ASSERT_TRUE(Land(4));
        Run(0.1f);
        EXPECT_FALSE(script->inCannon);
        EXPECT_FLOAT_EQ(script->speed, 6);
        EXPECT_FLOAT_EQ(character->transform().LocalRotation(), 0);
        EXPECT_FLOAT_EQ(cameraWork->GetComponent<engine::VirtualCamera>()->orthographicSize, 5);
    }
}

TEST_F(PowerUpsTest, ALaunchSetsTheFlightAttitudeAndEveryLaunchLandsACharacterThatCanJump) {
    // A second cannon catching the character in flight, and a character turned over in flight
    // (as a chain of launches could leave it): the landing still happens and rights it.
    struct Case {
        const char* what;
        bool secondCannon;
        float turnInFlight;  // set by hand after the first launch (0: none)
    };
    const Case cases[] = {{"second cannon in flight", true, 0}, {"on its head in flight", false, -130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rebuild();
        StartRun();
        float x = character->transform().Position().x;
        auto cannonAt = [&](engine::Vec2 at) -> engine::GameObject& {
            engine::GameObject& cannon = Box("Cannon", "cannon", kObstacleLayer, at, {1, 1.4f}, true);
            Make("LaunchPoint", &cannon.transform(), {0, 1});
            auto& values = cannon.AddComponent<CannonScript>();
            values.cannonSpeed = 8;
            values.cannonForce = 12;
            return cannon;
        };
        engine::GameObject& first = cannonAt({x + 20, 0.7f});
        // The first launch starts at x + 20 with 8 units per second across, so after 0.3 s it is
        // at x + 20 + 8 * 0.3 = x + 22.4. The flight itself reaches this cannon; no handler is
        // called for it.
        if (c.secondCannon) cannonAt({x + 22.4f, 3.25f});  // where the first flight is 0.3 s later
        script->OnTriggerEnter2D(*first.GetComponent<engine::Collider2D>());
        ASSERT_FLOAT_EQ(character->transform().LocalRotation(), -52);
        Run(0.1f);
        // The turn comes 0.1 s into the flight because the launch sets its own -52, which would
        // overwrite an earlier one.
        if (c.turnInFlight != 0) character->transform().SetLocalRotation(c.turnInFlight);
        Run(0.4f);
        EXPECT_EQ(Report()["cannonLaunches"], c.secondCannon ? 2 : 1);
        if (c.secondCannon) {
            // Two launches that each added their turn would leave -104.
            EXPECT_FLOAT_EQ(character->transform().LocalRotation(), -52) << "set, not added";
        }
        ASSERT_TRUE(Land(4)) << "the flight ends on the ground";
        Run(0.1f);
        EXPECT_FALSE(script->inCannon);
        EXPECT_FLOAT_EQ(character->transform().LocalRotation(), 0);
        EXPECT_FLOAT_EQ(script->speed, 6);
        float standing = character->transform().Position().y;
        EXPECT_NEAR(standing, 0, 0.05f) << "standing on its feet";
        input->InjectPointerDown(100, 100);
        float peak = PeakOver(0.5f);
        input->InjectPointerUp(100, 100);
        EXPECT_GT(peak, standing + 1.5f) << "a touch jumps";
    }
}

// The flames and the sound loop are checked before the launch as well, so finding them off
// afterwards shows that the launch stopped them and not that they had never started. Rows without
// a fireball must not start them at all.
TEST_F(PowerUpsTest, ALaunchEndsTheEffectPictureFlamesAndSoundOfThePowerUpItCutsShort) {
    struct Case {
        const char* tag;
        const char* name;
        const char* launcher;
    };
    const Case cases[] = {{"luckyBlast", "luckyBlast3", "cannon"},
                          {"fireball", "fireball", "cannon"},
                          {"magnetPowerUp", "magnet", "springBoard"},
                          {"bigPotion", "bigPotion", "springBoard"},
                          {"fireball", "fireball1", "springBoard"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " then " + c.launcher);
        Rebuild();
        auto effect = [&](const char* name) {
            auto& ps = Make(name, &character->transform()).AddComponent<engine::ParticleSystem>();
            // Without this a system could start by itself, and isPlaying would no longer show what
            // the script did.
            ps.playOnAwake = false;
            return ps.SelfRef<engine::ParticleSystem>();
        };
        script->powerPS = effect("Magnet Glow");
        script->fireballPS = effect("Fireball Flames");
        script->blueSmoke = effect("Blue Smoke");
        script->fireballSound = engine::AudioClip::FromSamples("fireball", 1, {0, 0, 0, 0});
        engine::GameObject& player = Make("Sound Manager");
        auto& loop = player.AddComponent<engine::AudioSource>();
        player.AddComponent<SoundManager>().loopSource = loop.SelfRef<engine::AudioSource>();
        StartRun();
        Take(c.tag, c.name);
        bool fireball = std::string(c.tag) == "fireball", potion = std::string(c.tag) == "bigPotion";
        EXPECT_EQ(script->fireballPS->isPlaying(), fireball);
        EXPECT_EQ(loop.clip != nullptr, fireball);
        Run(1);

        float x = character->transform().Position().x;
        engine::GameObject& launcher = Box(c.launcher, c.launcher, kObstacleLayer, {x + 20, 0.5f}, {1, 1},
                                           std::string(c.launcher) == "cannon");
        Make("LaunchPoint", &launcher.transform(), {0, 1});
        if (std::string(c.launcher) == "cannon") {
            auto& values = launcher.AddComponent<CannonScript>();
            values.cannonSpeed = 8;
            values.cannonForce = 12;
            script->OnTriggerEnter2D(*launcher.GetComponent<engine::Collider2D>());
        } else {
            auto& values = launcher.AddComponent<SpringBoardScript>();
            values.springSpeed = 10;
            values.springForce = 14;
            script->OnCollisionEnter2D(ContactWith(launcher, {x + 20, 1}));
        }
        EXPECT_FALSE(script->luckyBlastOn || script->magneticPowerActive || script->bigPowerOn ||
                     script->hasFireBallPowerUp || script->isPoweredUp);
        EXPECT_FLOAT_EQ(script->powerTime, 0);
        EXPECT_FALSE(powerUpImage->activeSelf());
        EXPECT_FALSE(script->powerPS->isPlaying());
        EXPECT_FALSE(script->fireballPS->isPlaying()) << "flames out";
        EXPECT_EQ(loop.clip, nullptr) << "the fireball's loop stopped";
        EXPECT_EQ(script->blueSmoke->isPlaying(), potion) << "a big potion ends in its smoke";
        // Nothing brings it back in flight or after the landing.
        Run(0.3f);
        ASSERT_TRUE(Land(4));
        Run(1);
        // The flags are read again well after the landing, so that a timer or delayed step that
        // outlived the launch has had time to switch something back on.
        EXPECT_FALSE(script->luckyBlastOn || script->magneticPowerActive || script->bigPowerOn ||
                     script->hasFireBallPowerUp || script->isPoweredUp);
        EXPECT_FLOAT_EQ(script->speed, 6);
    }
}

}  // namespace
}  // namespace game::testing
