// Map set-up: coin sets by experience level, power-ups by owned item levels, speed-boost colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/prefs/prefs.h"
#include "engine/render/sprite_renderer.h"
#include "game/level/map_script.h"
#include "game/level/register_level.h"

namespace game {
namespace {

// The fixture prepares one map object with a MapScript, a preference store in memory and a seeded
// random source. Tests fill the script's lists and the preferences, call SetMapProperties once,
// and then read the tags, names and order of the map's objects. Preferences and the random source
// are reached through static calls, so whatever a helper does to them carries over into the code
// that runs next. Lists and preferences must be set before SetMapProperties, which uses up the
// placeholder lists.
class MapScriptTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(store.Open(engine::PreferenceStore::inMemory));
        engine::Prefs::Bind(&store);
        RegisterLevelComponents();
        engine.SetSceneSource(std::make_shared<engine::ContentLoader>());
        // A fixed seed makes tests that do not seed for themselves draw the same values on every
        // run.
        engine::Random::InitState(7);
        map = &engine.CreateObject("Level 1");
        script = &map->AddComponent<MapScript>();
        // Each picture is named like the tag of its coin kind; the coin set test compares the
        // sprite's name with the coin's tag.
        script->coinX2Sprite = engine::Sprite::Solid("coinX2", 2, 2, {});
        script->coinX5Sprite = engine::Sprite::Solid("coinX5", 2, 2, {});
        script->BoostCoinsSprite = engine::Sprite::Solid("speedBoostCoin", 2, 2, {});
    }
    void TearDown() override {
        engine.UnloadAll();
        // The static binding points at this fixture's store, so it must be released before the
        // store goes. The objects are unloaded first, while preferences can still be read.
        engine::Prefs::Bind(nullptr);
    }

    static std::shared_ptr<engine::Template> Template(const std::string& name, const std::string& tag) {
        auto t = std::make_shared<engine::Template>();
        t->name = name;
        // The name in the root differs from the template's own on purpose. Tests expect "magnet"
        // and not "magnet copy", so a placed object must take the template's name.
        t->root = {{"name", name + " copy"}, {"tag", tag}};
        return t;
    }
    static std::vector<std::shared_ptr<engine::Template>> Family(const std::string& base,
                                                                 const std::string& tag) {
        // The position in the list is the item's level: the plain name is level 0 and "magnet2" is
        // level 2. The same names serve as the preference keys that record ownership.
        return {Template(base, tag), Template(base + "1", tag), Template(base + "2", tag),
                Template(base + "3", tag)};
    }
    /// A coin set of three plain coins.
    engine::GameObject& CoinSet(const std::string& name) {
        engine::GameObject& set = engine.CreateObject(name, &map->transform());
        for (int i = 0; i < 3; ++i) {
            engine::GameObject& coin = engine.CreateObject("Coin", &set.transform());
            coin.tag = "coin";
            coin.AddComponent<engine::SpriteRenderer>();
        }
        return set;
    }
    /// The one tag all coins of `set` carry ("mixed" if they differ).
    static std::string TagOf(engine::GameObject& set) {
        std::set<std::string> tags;
        for (auto* c : set.transform().Children()) tags.insert(c->gameObject().tag);
        // A set without coins also gives "mixed", as it has no tag at all.
        return tags.size() == 1 ? *tags.begin() : "mixed";
    }
    /// Names of the map's children that are not being destroyed, in order.
    std::vector<std::string> Children(engine::GameObject& parent) {
        std::vector<std::string> out;
        for (auto* c : parent.transform().Children())
            if (!c->gameObject().IsDestroying()) out.push_back(c->gameObject().name);
        return out;
    }

    engine::Engine engine;
    engine::PreferenceStore store;
    engine::GameObject* map = nullptr;
    MapScript* script = nullptr;
};

// What each set of the fixture should become at `level` with the random source at `seed`:
// n / 2 set draws with repetition first, then one even draw per drawn set from 15 up, in draw
// order, the later draw deciding for a set drawn twice.
std::vector<std::string> Expected(int level, std::uint32_t seed, int sets) {
    std::vector<std::string> tags(static_cast<size_t>(sets), "coin");
    if (level < 12) return tags;
    // This reseeds the shared source and then uses it up, so callers must seed again before
    // running the real set-up.
    engine::Random::InitState(seed);
    std::vector<int> drawn;
    for (int i = 0; i < sets / 2; ++i) drawn.push_back(engine::Random::Range(0, sets));
    // All sets are drawn before the first kind. Below 15 the && stops before Range, so no kind is
    // drawn and each drawn set is doubled.
    for (int d : drawn)
        tags[static_cast<size_t>(d)] = level >= 15 && engine::Random::Range(0, 2) == 1 ? "coinX5" : "coinX2";
    return tags;
}

// A seed whose draws pick one of `sets` sets twice with different kinds, so the later draw shows.
std::uint32_t SeedWithARepeat(int sets) {
    // Needs at least 4 sets: with fewer there is at most one draw, no set could come up twice, and
    // the search would never end.
    for (std::uint32_t seed = 1;; ++seed) {
        engine::Random::InitState(seed);
        std::vector<int> drawn;
        for (int i = 0; i < sets / 2; ++i) drawn.push_back(engine::Random::Range(0, sets));
        std::vector<int> kinds;
        for (size_t i = 0; i < drawn.size(); ++i) kinds.push_back(engine::Random::Range(0, 2));
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j)
                if (drawn[i] == drawn[j] && kinds[i] != kinds[j]) return seed;
    }
}

TEST_F(MapScriptTest, CoinSetsFollowTheExperienceLevelInTheDrawOrder) {
    constexpr int kSets = 6;
    const std::uint32_t seed = SeedWithARepeat(kSets);
    struct Case {
        int level;
        const char* reservedTag;
    };
    // The levels sit on the borders: 11 changes nothing, 12 only doubles, 15 may also give the
    // fivefold kind, and 30 turns the reserved set into boost coins.
    const Case cases[] = {{11, "coin"}, {12, "coin"}, {15, "coin"}, {30, "speedBoostCoin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Running the fixture's own steps by hand gives each level a new map and empty
        // preferences; otherwise coins converted for one level would carry into the next.
        TearDown();
        SetUp();
        engine::Prefs::SetInt("ExperienceLevel", c.level);
        std::vector<engine::GameObject*> sets;
        engine::GameObject& reserved = CoinSet("Reserved");
        // Being first makes the order matter: if the reserved set were still listed during the
        // draw, index 0 would mean it instead of Set0 and every result would shift by one.
        script->coinSet.push_back(reserved.SelfRef());  // reserved sets are listed first here
        for (int i = 0; i < kSets; ++i) {
            sets.push_back(&CoinSet("Set" + std::to_string(i)));
            script->coinSet.push_back(sets.back()->SelfRef());
        }
        script->coinSetToConvertToBoost = {reserved.SelfRef()};
        std::vector<std::string> expected = Expected(c.level, seed, kSets);
        // Expected has consumed the sequence, so the seed is set again to let the script draw the
        // same numbers.
        engine::Random::InitState(seed);
        script->SetMapProperties();
        std::vector<std::string> became;
        for (auto* set : sets) became.push_back(TagOf(*set));
        EXPECT_EQ(became, expected);
        EXPECT_EQ(TagOf(reserved), c.reservedTag);
        EXPECT_EQ(script->coinSet.size(), c.level >= 12 ? 6u : 7u) << "reserved sets leave the list from 12";
        // A converted coin shows the picture of its kind.
        for (auto* set : sets)
            for (auto* coin : set->transform().Children())
                if (coin->gameObject().tag != "coin") {
                    EXPECT_EQ(coin->gameObject().GetComponent<engine::SpriteRenderer>()->sprite->name,
                              coin->gameObject().tag);
                }
        if (c.level == 12) {
            EXPECT_NE(std::count(became.begin(), became.end(), "coinX2"), 0) << "12 only doubles";
        }
    }
}

TEST_F(MapScriptTest, ASingleCoinSetIsNeverPicked) {
    // Level 20 is past both 12 and 15, so the level does not hold the conversion back. The count
    // does: 1 / 2 is 0 draws.
    engine::Prefs::SetInt("ExperienceLevel", 20);
    engine::GameObject& only = CoinSet("Only");
    script->coinSet = {only.SelfRef()};
    script->SetMapProperties();
    EXPECT_EQ(TagOf(only), "coin");
}

TEST_F(MapScriptTest, PlaceholdersBecomeTheHighestLevelOwnedWithoutAGap) {
    script->magnetPrefabs = Family("magnet", "magnetPowerUp");
    script->bigPotionPrefabs = Family("bigPotion", "bigPotion");
    script->fireballPrefabs = Family("fireball", "fireball");
    script->luckyBlastPrefabs = Family("luckyBlast", "luckyBlast");
    // The search climbs from level 0 and stops at the first item not owned, so magnet2 is never
    // reached. The big potion has level 0 from the grant and level 1 from the next line, which
    // makes it bigPotion1.
    engine::Prefs::SetInt("magnet2", 1);  // without magnet1: only level 0 counts
    engine::Prefs::SetInt("bigPotion1", 1);
    engine::GameObject& group = engine.CreateObject("PowerUps", &map->transform());
    const char* tags[] = {"magnetPowerUp", "bigPotion", "luckyBlast", "fireball"};
    for (const char* tag : tags) {
        engine::GameObject& p = engine.CreateObject(std::string("Placeholder ") + tag, &group.transform());
        p.tag = tag;
        p.transform().SetLocalPosition({3, 1, 0});
        script->powerUpSet.push_back(p.SelfRef());
    }
    // One flag per placeholder, in the same order. False keeps the placeholder's own family,
    // chosen by its tag.
    script->convertPowerUpRandomly = {false, false, false, false};
    script->SetMapProperties();

    // The first level played grants level 0 of the magnet, the big potion and the fireball.
    EXPECT_EQ(engine::Prefs::GetInt("Initialized"), 1);
    EXPECT_EQ(engine::Prefs::GetInt("fireball"), 1);
    EXPECT_EQ(engine::Prefs::GetInt("luckyBlast"), 0);
    // The lucky blast is not owned: its placeholder goes without a replacement.
    EXPECT_EQ(Children(group), (std::vector<std::string>{"magnet", "bigPotion1", "fireball"}));
    EXPECT_TRUE(script->powerUpSet.empty());
    EXPECT_TRUE(script->convertPowerUpRandomly.empty());
    for (auto* c : group.transform().Children())
        if (!c->gameObject().IsDestroying()) {
            // The replacement takes over the placeholder's position; (3, 1, 0) differs from the
            // origin, so a forgotten copy would show.
            EXPECT_EQ(c->Position(), (engine::Vec3{3, 1, 0}));
        }
    ASSERT_EQ(script->powerObject.size(), 3u);
}

TEST_F(MapScriptTest, RandomPlaceholdersDrawFromTheOwnedFamiliesOnly) {
    script->magnetPrefabs = Family("magnet", "magnetPowerUp");
    script->bigPotionPrefabs = Family("bigPotion", "bigPotion");
    script->fireballPrefabs = Family("fireball", "fireball");
    script->luckyBlastPrefabs = Family("luckyBlast", "luckyBlast");
    for (int i = 0; i < 40; ++i) {
        engine::GameObject& p = engine.CreateObject("Placeholder", &map->transform());
        // The tag names a family that is not owned. With the random flag set it must not matter,
        // and the lucky blast must not be drawn.
        p.tag = "luckyBlast";
        script->powerUpSet.push_back(p.SelfRef());
        script->convertPowerUpRandomly.push_back(true);
    }
    script->SetMapProperties();
    std::set<std::string> made;
    for (auto& name : Children(*map)) made.insert(name);
    // Forty placeholders make it very unlikely to miss a family: with even draws among three the
    // chance is about 3 * (2/3)^40, below one in a million.
    EXPECT_EQ(made, (std::set<std::string>{"magnet", "bigPotion", "fireball"}));
}

TEST_F(MapScriptTest, SpeedBoostsTakeAnOwnedColourAndThePlaceholdersPlace) {
    script->speedBoostPrefabs = {
        Template("Yellow Speed Boost", "speedBoost"), Template("Blue Speed Boost", "speedBoost"),
        Template("Green Speed Boost", "speedBoost"), Template("Red Speed Boost", "speedBoost")};
    // Green is stored as 2 and so stays out of the draw. Set-up itself grants yellow, which leaves
    // yellow as the one colour to choose.
    engine::Prefs::SetInt("Green Speed Boost", 2);  // only exactly 1 means owned
    engine::GameObject& row = engine.CreateObject("Row", &map->transform());
    // The neighbours on both sides show that a boost goes in at its placeholder's index; one added
    // at the end would come after "After".
    engine.CreateObject("Before", &row.transform());
    for (int i = 0; i < 2; ++i) {
        engine::GameObject& p = engine.CreateObject("Boost Placeholder", &row.transform());
        script->speedBoost.push_back(p.SelfRef());
    }
    engine.CreateObject("After", &row.transform());
    script->SetMapProperties();
    engine.Tick(1.0f / 60);  // the placeholders go at the end of the frame
    EXPECT_EQ(engine::Prefs::GetInt("Yellow Speed Boost"), 1);
    EXPECT_EQ(Children(row),
              (std::vector<std::string>{"Before", "Yellow Speed Boost", "Yellow Speed Boost", "After"}));
    // This index counts every child, so it relies on the frame above having removed the
    // placeholders. The tag comes from the template's root.
    EXPECT_EQ(row.transform().GetChild(1)->gameObject().tag, "speedBoost");
    EXPECT_TRUE(script->speedBoost.empty());
}

}  // namespace
}  // namespace game
