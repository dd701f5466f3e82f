// The progression numbers of the real content fit together: every experience level up to the
// top one can be reached, each unlock has a level of its own, the store offers an item level at
// the level that announces it, and the coin announcements come when the map set-up changes coins.
#include <map>
#include <set>

#include "game/level/character_controller_script.h"
#include "game/level/map_script.h"
#include "game/menus/store_character_entry.h"
#include "game/menus/store_item_entry.h"
#include "game/state/tags.h"
#include "menu_fixture.h"

namespace game::testing {
namespace {

constexpr const char* kLevelScene = "4. Vizar Ezev Level Scene";
constexpr const char* kStoreItems = "/HUD/Store/Board/Items List/Viewport/Content";
constexpr const char* kStoreCharacters = "/HUD/Store/Board/Characters List/Viewport/Content";

class ProgressionContentTest : public MenuTest {
  protected:
    CharacterControllerScript& Controller() { return Get<CharacterControllerScript>("/Main Camera"); }
    /// Every threshold of the unlock tables by entry name, characters first.
    std::vector<std::pair<std::string, std::vector<int>>> Thresholds() {
        std::vector<std::pair<std::string, std::vector<int>>> out;
        CharacterControllerScript& c = Controller();
        for (const auto& e : c.characterArray.characterData) {
            std::vector<int> t;
            for (const auto& y : e.experienceData) t.push_back(y.requiredExperience);
            out.emplace_back(e.mainObject ? e.mainObject->name : "", t);
        }
        for (const auto& e : c.itemArray.itemData) {
            std::vector<int> t;
            for (const auto& y : e.experienceData) t.push_back(y.requiredExperience);
            out.emplace_back(e.mainObject ? e.mainObject->name : "", t);
        }
        return out;
    }
    /// The tags of the coins of the level map that the level start set up.
    std::multiset<std::string> CoinTags() {
        std::multiset<std::string> tags;
        engine::GameObject* map = Controller().levelMapObject.get();
        EXPECT_NE(map, nullptr);
        if (!map) return tags;
        MapScript* script = map->GetComponent<MapScript>();
        EXPECT_NE(script, nullptr);
        if (!script) return tags;
        std::set<engine::GameObject*> sets;
        for (auto& s : script->coinSet) sets.insert(s.get());
        for (auto& s : script->coinSetToConvertToBoost) sets.insert(s.get());
        for (engine::GameObject* s : sets)
            if (s)
                for (auto* child : s->transform().Children()) tags.insert(child->gameObject().tag);
        return tags;
    }
    /// Opens the level scene at experience level `level` and lets the level start set up its map.
    void StartLevelAt(int level) {
        TearDown();
        SetUp();
        engine::Prefs::SetInt("ExperienceLevel", level);
        Open(kLevelScene);
        Run(0.1f);
    }
};

TEST_F(ProgressionContentTest, EveryExperienceLevelUpToThirtyCanBeReachedOneAtATime) {
    Open(kLevelScene);
    CharacterControllerScript& c = Controller();
    c.BuildLevelXpPercentage();
    const std::vector<int>& table = c.levelXpPercentage;
    // The top level is the last entry; the map set-up gives speed-boost coins from 30.
    ASSERT_GE(table.size(), 31u) << "maxExperienceLevel " << c.maxExperienceLevel;
    for (size_t level = 0; level + 1 < table.size(); ++level) {
        // A positive share to rise from each level below the top.
        EXPECT_GT(table[level], 0) << "experience level " << level;
        // At most a bar per run: a run never skips a level (and the unlock that it holds).
        EXPECT_LE(table[level], 100) << "experience level " << level;
    }
}

TEST_F(ProgressionContentTest, EachUnlockHasALevelOfItsOwnThatCanBeReached) {
    Open(kLevelScene);
    CharacterControllerScript& c = Controller();
    c.BuildLevelXpPercentage();
    const int top = static_cast<int>(c.levelXpPercentage.size()) - 1;
    const std::map<std::string, size_t> sprites = {
        {"Magnet", c.magnetSprite.size()},         {"Big Potion", c.bigPotionSprite.size()},
        {"Fireball", c.fireballSprite.size()},     {"Lucky Blast", c.luckyBlastSprite.size()},
        {"SpeedBoost", c.speedBoostSprite.size()}, {"CoinObject", c.coinSprite.size()}};
    std::map<int, std::string> taken;
    for (const auto& [name, thresholds] : Thresholds()) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(thresholds.empty());
        if (auto it = sprites.find(name); it != sprites.end()) {
            // The threshold's index is the item level, and it picks the announcement's sprite.
            EXPECT_LE(thresholds.size(), it->second);
        }
        int previous = 0;
        for (int t : thresholds) {
            if (t == 0) continue;  // where everyone starts: never announced
            EXPECT_GT(t, previous) << "thresholds rise";
            EXPECT_LE(t, top);
            // Only the first entry with a threshold is unlocked at that level.
            auto [it, fresh] = taken.emplace(t, name);
            EXPECT_TRUE(fresh) << "level " << t << " also unlocks " << it->second;
            previous = t;
        }
    }
}

TEST_F(ProgressionContentTest, TheStoreOffersWhatTheLevelSceneAnnounces) {
    Open(kLevelScene);
    std::map<std::string, std::vector<int>> thresholds;
    for (const auto& [name, t] : Thresholds()) thresholds[name] = t;
    size_t families = 0;
    for (auto* child : At(kStoreItems).transform().Children()) {
        auto* entry = child->gameObject().GetComponent<StoreItemEntry>();
        if (!entry) continue;
        ++families;
        SCOPED_TRACE(entry->FamilyKey());
        ASSERT_TRUE(thresholds.count(entry->FamilyKey()));
        const std::vector<int>& t = thresholds[entry->FamilyKey()];
        ASSERT_EQ(entry->levels.size(), t.size());
        // The slot requires the level whose level-up announces it: not later, and not earlier
        // than the unlock that lets the store offer it.
        for (size_t k = 0; k < t.size(); ++k) EXPECT_EQ(entry->levels[k]->RequiredLevel(), t[k]) << k;
    }
    EXPECT_EQ(families, 4u);
    // Every character the level scene unlocks is sold.
    std::set<std::string> sold;
    for (auto* child : At(kStoreCharacters).transform().Children())
        if (auto* entry = child->gameObject().GetComponent<StoreCharacterEntry>())
            sold.insert(entry->UnlockKey());
    for (const auto& e : Controller().characterArray.characterData)
        EXPECT_TRUE(e.mainObject && sold.count(e.mainObject->name))
            << (e.mainObject ? e.mainObject->name : "");
}

TEST_F(ProgressionContentTest, CoinAnnouncementsComeAtTheLevelsWhereTheMapSetUpChangesCoins) {
    Open(kLevelScene);
    std::vector<int> coins;
    for (const auto& [name, t] : Thresholds())
        if (name == "CoinObject") coins = t;
    ASSERT_EQ(coins.size(), 4u);  // coin, double, five-fold, speed-boost coin
    const std::string kinds[] = {"", std::string(tags::coinX2), std::string(tags::coinX5),
                                 std::string(tags::speedBoostCoin)};
    for (size_t k = 1; k < 4; ++k) {
        SCOPED_TRACE(kinds[k]);
        StartLevelAt(coins[k] - 1);
        EXPECT_EQ(CoinTags().count(kinds[k]), 0u) << "before its announcement";
        // The five-fold coins are drawn at even odds per converted set: a few starts show them.
        bool seen = false;
        for (int attempt = 0; attempt < 8 && !seen; ++attempt) {
            StartLevelAt(coins[k]);
            seen = CoinTags().count(kinds[k]) > 0;
        }
        EXPECT_TRUE(seen) << "at level " << coins[k];
    }
}

}  // namespace
}  // namespace game::testing
