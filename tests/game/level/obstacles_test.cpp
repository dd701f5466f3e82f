// The controller's in-run effects: the lucky blast's coin conversion, breaking obstacles, blasts,
// and obstacles made passable while a power-up lasts.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/content/content_loader.h"
#include "engine/core/random.h"
#include "engine/physics/register_physics.h"
#include "engine/render/register_render.h"
#include "level_fixture.h"

namespace game::testing {
namespace {

// Feeds coins to the controller's ConvertCoins and checks what takes their place, then watches
// obstacles switch between passable and solid around a power-up. Template builds a minimal
// template with a name, a root name and a tag, and SetUp gives these to the controller once the
// base fixture has run. Convert then finds each replacement by its tag and the coin's x. The
// controller's count links the conversion tests: it says how many more double coins come before a
// speed boost.
std::shared_ptr<engine::Template> Template(const std::string& name, const std::string& rootName,
                                           const std::string& tag) {
    auto t = std::make_shared<engine::Template>();
    t->name = name;
    t->root = {{"name", rootName}, {"tag", tag}};
    return t;
}

class ObstaclesTest : public LevelTest {
  public:
    void SetUp() override {
        LevelTest::SetUp();
        engine->SetSceneSource(std::make_shared<engine::ContentLoader>());
        controller->coinX2 = Template("coinX2", "coinX2", "coinX2");
        // The root names differ from the template names on purpose: a made boost must be called
        // "Yellow Speed Boost", so one that kept "Boost Y" would fail.
        controller->speedBoostPrefab = {Template("Yellow Speed Boost", "Boost Y", "speedBoost"),
                                        Template("Blue Speed Boost", "Boost B", "speedBoost"),
                                        Template("Green Speed Boost", "Boost G", "speedBoost"),
                                        Template("Red Speed Boost", "Boost R", "speedBoost")};
    }
    /// Converts a fresh plain coin at `x` and says what it became: the name of what is there now.
    std::string Convert(float x) {
        engine::GameObject& coin = Box("coin", "coin", kPickupLayer, {x, 3}, {0.3f, 0.3f}, true);
        controller->ConvertCoins(coin);
        EXPECT_FALSE(coin.activeSelf()) << "the coin gives way";
        // The exact comparison of x works because a replacement keeps its coin's x. Objects
        // reported earlier are skipped, so an older replacement at the same x is not mistaken for
        // the new one.
        for (engine::GameObject* o : engine->FindWithTag("coinX2"))
            if (o->transform().Position().x == x && !seen_.count(o)) return Seen(o, "double");
        for (engine::GameObject* o : engine->FindWithTag("speedBoost"))
            if (o->transform().Position().x == x && !seen_.count(o)) return Seen(o, o->name);
        return "nothing";
    }
    std::string Seen(engine::GameObject* o, const std::string& what) {
        seen_.insert(o);
        return what;
    }
    std::set<engine::GameObject*> seen_;
};

TEST_F(ObstaclesTest, ThreeDoubleCoinsThenABoostAndAFreshBlastStartsWithABoost) {
    StartRun();
    ASSERT_EQ(controller->count, 3) << "the level start sets count to convertCount";
    std::vector<std::string> made;
    for (int i = 0; i < 8; ++i) made.push_back(Convert(10.0f + static_cast<float>(i)));
    // A count of 3 gives three doubles, then a boost, after which the count starts over. The
    // pattern repeats every four coins, so the 4th and the 8th are boosts.
    EXPECT_EQ(made, (std::vector<std::string>{"double", "double", "double", "Yellow Speed Boost", "double",
                                              "double", "double", "Yellow Speed Boost"}));
    EXPECT_EQ(Report()["coinsConverted"], 8);
    // A power-up ends: the next blast's first coin becomes a speed boost.
    controller->ConvertCoins(Box("coin", "coin", kPickupLayer, {30, 3}, {0.3f, 0.3f}, true));
    // The coin at x 30 has already used one double of a new round. Without the reset here, the
    // coin at x 31 would become another double.
    controller->DontShowPowerUp();
    EXPECT_EQ(Convert(31), "Yellow Speed Boost");
}

TEST_F(ObstaclesTest, TheDoubleCoinSettlesBelowTheCoinAndTheBoostWhereTheCoinWas) {
    StartRun();
    // A count of 1 leaves a single double coin, so two conversions are enough to get one
    // replacement of each kind.
    controller->count = 1;
    engine::GameObject& coin = Box("coin", "coin", kPickupLayer, {12, 3}, {0.3f, 0.3f}, true);
    controller->ConvertCoins(coin);
    engine::GameObject* twice = engine->FindWithTag("coinX2").at(0);
    EXPECT_TRUE(twice->activeSelf());
    engine::GameObject& coin2 = Box("coin", "coin", kPickupLayer, {14, 3}, {0.3f, 0.3f}, true);
    controller->ConvertCoins(coin2);
    engine::GameObject* boost = engine->FindWithTag("speedBoost").at(0);
    // The wait scales with gameSpeed, so the replacements have finished moving before their
    // heights are read.
    Run(2 * GameManager::gameSpeed + 0.1f);
    EXPECT_NEAR(twice->transform().Position().y, 3 - 0.15f, 1e-4);
    EXPECT_NEAR(boost->transform().Position().y, 3, 1e-4);
    EXPECT_EQ(boost->name, "Yellow Speed Boost") << "exactly the template's name";
}

TEST_F(ObstaclesTest, TheExperienceLevelChoosesTheSpeedBoostColours) {
    struct Case {
        int level;
        std::set<std::string> colours;
    };
    const Case cases[] = {
        {5, {"Yellow Speed Boost"}},
        {10, {"Yellow Speed Boost", "Blue Speed Boost"}},
        {20, {"Yellow Speed Boost", "Blue Speed Boost", "Green Speed Boost"}},
        {30, {"Yellow Speed Boost", "Blue Speed Boost", "Green Speed Boost", "Red Speed Boost"}}};
    StartRun();
    // A fixed seed makes the draws the same in each run, so a colour cannot be missed by chance in
    // one run and found in another.
    engine::Random::InitState(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        engine::Prefs::SetInt("ExperienceLevel", c.level);
        std::set<std::string> seen;
        for (int i = 0; i < 60; ++i) {
            // A count of 0 makes this conversion a boost, so all 60 draws go to the colours.
            controller->count = 0;
            // Each level gets its own stretch of x, 500 to 559 for level 5 and 1000 to 1059 for
            // level 10, so Convert finds one new object at each place.
            seen.insert(Convert(100.0f * static_cast<float>(c.level) + static_cast<float>(i)));
        }
        EXPECT_EQ(seen, c.colours);
    }
}

TEST_F(ObstaclesTest, ObstaclesPassableWhilePoweredSolidAfterwardsAndInactiveOnesKeepTheirMode) {
    StartRun();
    engine::GameObject& wall = Box("Obstacle", "obstacle", kObstacleLayer, {30, 0.6f}, {1, 1.2f}, false);
    engine::GameObject& parked = Box("Obstacle", "obstacle", kObstacleLayer, {40, 0.6f}, {1, 1.2f}, false);
    parked.SetActive(false);
    auto* wallBox = wall.GetComponent<engine::Collider2D>();
    auto* parkedBox = parked.GetComponent<engine::Collider2D>();
    script->bigTimer = 0.1f;  // about 1.2 s
    Take("bigPotion", "bigPotion");
    EXPECT_TRUE(wallBox->isTrigger);
    EXPECT_FALSE(parkedBox->isTrigger) << "inactive when the switch ran";
    // It comes back while the potion still runs, yet its collider has to stay solid both now and
    // after the potion ends.
    parked.SetActive(true);
    // Stops in the frame the power-up ends; the limit of 600 frames, 10 s of play, keeps a timer
    // that never ends from hanging the test.
    for (int i = 0; i < 600 && script->isPoweredUp; ++i) Run(1.0f / 60);  // the big potion runs out
    ASSERT_FALSE(script->isPoweredUp);
    EXPECT_FALSE(wallBox->isTrigger) << "solid again";
    EXPECT_FALSE(parkedBox->isTrigger);
    // Breaking one: removed, counted, the effect at its top.
    controller->BreakObstacle(wall);
    Run(0.05f);
    // The obstacle left over is the parked one, which was made active again above.
    EXPECT_TRUE(engine->FindWithTag("obstacle").size() == 1);
    EXPECT_EQ(Report()["obstaclesBroken"], 1);
}

TEST_F(ObstaclesTest, WhatAPoweredCharacterBreaksOutOfAWallLetsTheCratesAboveFallAndNoneHangs) {
    // Walls of crates as the maps stack them (1.2 high, one unit apart); a powered character runs
    // through the bottom of each. Afterwards every crate left stands on the ground or on another.
    struct Case {
        int high;
        const char* power;  // the big potion makes the character taller, the fireball does not
    };
    for (const Case& c :
         {Case{2, "fireball"}, Case{3, "fireball"}, Case{3, "bigPotion"}, Case{5, "bigPotion"}}) {
        const int high = c.high;
        SCOPED_TRACE(std::to_string(high) + " high, " + c.power);
        Rebuild();
        StartRun();
        float x = character->transform().Position().x + 6;
        std::vector<engine::Ref<engine::GameObject>> crates;
        for (int row = 0; row < high; ++row)
            crates.push_back(Box("Obstacle", "obstacle", kObstacleLayer, {x, static_cast<float>(row) + 0.6f},
                                 {1.2f, 1.2f}, false)
                                 .SelfRef());
        Take(c.power, c.power);
        Run(3);
        ASSERT_GE(Report()["obstaclesBroken"].get<int>(), 1);
        std::vector<float> bottoms;
        for (auto& crate : crates)
            if (crate && !crate->IsDestroying())
                bottoms.push_back(crate->GetComponent<engine::Collider2D>()->bounds().min.y);
        std::sort(bottoms.begin(), bottoms.end());
        for (size_t i = 0; i < bottoms.size(); ++i)
            EXPECT_NEAR(bottoms[i], static_cast<float>(i), 0.01f) << "crate " << i << " of those left";
        // A crate that falls onto the powered character breaks like any it touches; the top of a
        // tall wall comes down behind it.
        if (high == 5) {
            EXPECT_FALSE(bottoms.empty()) << "the top of the wall is left, fallen";
        }
    }
}

TEST_F(ObstaclesTest, TheGamesOwnCratesLeftOfAFiveHighWallComeDownToTheGround) {
    // The wall of level 1-10 made of the game's crate template: five crates on the ground, one
    // unit apart. A powered character breaks the two it runs into; the three above must not hang.
    const std::filesystem::path content = UseGameContent();
    const std::filesystem::path file = content / "templates/Obstacle.json";
    engine::Template crate{"Obstacle", file, nlohmann::json::parse(std::ifstream(file))};
    StartRun();
    float x = character->transform().Position().x + 6;
    std::vector<engine::Ref<engine::GameObject>> wall;
    for (int row = 0; row < 5; ++row) {
        engine::GameObject* o =
            engine->Instantiate(crate, {x, static_cast<float>(row), 0}, 0, &map->transform());
        ASSERT_NE(o, nullptr);
        wall.push_back(o->SelfRef());
    }
    Take("fireball", "fireball");
    Run(3);
    std::vector<float> bottoms;
    for (auto& o : wall)
        if (o && !o->IsDestroying()) bottoms.push_back(o->transform().Position().y);
    std::sort(bottoms.begin(), bottoms.end());
    // Those that fell onto the character broke like the ones it ran into; the rest stand stacked.
    EXPECT_EQ(Report()["obstaclesBroken"].get<size_t>() + bottoms.size(), 5u);
    ASSERT_FALSE(bottoms.empty()) << "the top of the wall comes down behind the character";
    for (size_t i = 0; i < bottoms.size(); ++i)
        EXPECT_FLOAT_EQ(bottoms[i], static_cast<float>(i)) << "crate " << i << " of those left";
}

}  // namespace
}  // namespace game::testing
