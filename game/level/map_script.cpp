/*
 * Prepares a level's pickups from the stored progress: it upgrades coin sets and swaps power-up
 * and speed-boost placeholders for copies of templates the player owns. SetMapProperties runs the
 * three passes in order. Ownership is a stored integer under the template's name, and the choices
 * come from engine::Random, so the same progress and random state give the same level only while
 * the order of the draws is kept.
 */
#include "game/level/map_script.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/prefs/prefs.h"
#include "engine/render/sprite_renderer.h"
#include "game/state/pref_keys.h"
#include "game/state/tags.h"

namespace game {

namespace {

enum class CoinKind { Double, FiveFold, Boost };

// Changes every direct child of `set` into a coin of `kind`.
void ConvertSet(engine::GameObject& set, CoinKind kind, const MapScript& map) {
    const std::shared_ptr<engine::Sprite>& sprite = kind == CoinKind::Double     ? map.coinX2Sprite
                                                    : kind == CoinKind::FiveFold ? map.coinX5Sprite
                                                                                 : map.BoostCoinsSprite;
    std::string_view tag = kind == CoinKind::Double     ? tags::coinX2
                           : kind == CoinKind::FiveFold ? tags::coinX5
                                                        : tags::speedBoostCoin;
    for (auto* child : set.transform().Children()) {
        engine::GameObject& coin = child->gameObject();
        if (auto* renderer = coin.GetComponent<engine::SpriteRenderer>()) renderer->sprite = sprite;
        coin.tag = std::string(tag);
    }
}

// A copy of `t` at `at`'s place under `at`'s parent, named like the template (its item level).
engine::GameObject* CopyAt(const std::shared_ptr<engine::Template>& t, engine::GameObject& at) {
    engine::GameObject* copy = engine::Engine::Get().Instantiate(
        *t, at.transform().Position(), at.transform().Rotation(), at.transform().Parent());
    if (copy) copy->name = t->name;
    return copy;
}

}  // namespace

void MapScript::SetMapProperties() {
    // Level 0 of the magnet, the big potion and the fireball is owned from the first level played.
    if (engine::Prefs::GetInt(keys::Initialized) == 0) {
        engine::Prefs::SetInt(keys::Initialized, 1);
        engine::Prefs::SetInt(keys::Magnet, 1);
        engine::Prefs::SetInt(keys::BigPotion, 1);
        engine::Prefs::SetInt(keys::Fireball, 1);
    }
    ConvertCoinSets();
    ReplacePowerUps();
    ReplaceSpeedBoosts();
}

void MapScript::ConvertCoinSets() {
    int level = engine::Prefs::GetInt(keys::ExperienceLevel);
    // From 12 up the drawn sets turn double, from 15 up some turn five-fold, and from 30 up the
    // reserved sets turn into boost coins. Below 12 no random number is drawn here.
    if (level < 12) return;
    auto reserved = [this](const engine::Ref<engine::GameObject>& set) {
        return std::find(coinSetToConvertToBoost.begin(), coinSetToConvertToBoost.end(), set) !=
               coinSetToConvertToBoost.end();
    };
    if (level >= 30)
        for (auto& set : coinSetToConvertToBoost)
            if (set) ConvertSet(*set, CoinKind::Boost, *this);
    // Reserved sets leave the pool from level 12, not only from 30, so between 12 and 29 they keep
    // their coins as placed instead of being doubled.
    coinSet.erase(std::remove_if(coinSet.begin(), coinSet.end(), reserved), coinSet.end());

    // Half of the remaining sets, drawn with repetition, in draw order.
    int n = static_cast<int>(coinSet.size());
    // With 5 sets, n / 2 gives 2 draws of an index from 0 to 4; with 0 or 1 set there is no draw.
    std::vector<engine::Ref<engine::GameObject>> drawn;
    for (int i = 0; i < n / 2; ++i)
        drawn.push_back(coinSet[static_cast<size_t>(engine::Random::Range(0, n))]);
    // Then one even draw per drawn set from 15 up (1: five-fold); a set drawn twice is converted
    // twice and the later draw decides.
    for (auto& set : drawn) {
        CoinKind kind = CoinKind::Double;
        // The level test comes first, so below 15 no number is drawn. The draw comes before the
        // null check, so a missing set uses one up as well.
        if (level >= 15 && engine::Random::Range(0, 2) == 1) kind = CoinKind::FiveFold;
        if (set) ConvertSet(*set, kind, *this);
    }
}

std::shared_ptr<engine::Template> MapScript::HighestOwned(
    const std::vector<std::shared_ptr<engine::Template>>& levels) const {
    // Levels count only when owned from level 0 up without a gap.
    std::shared_ptr<engine::Template> owned;
    // Owning levels 0, 1 and 3 gives level 1, as the gap at 2 ends the walk. An empty slot ends it
    // too, and without level 0 the result is null.
    for (auto& t : levels) {
        if (!t || engine::Prefs::GetInt(t->name) == 0) break;
        owned = t;
    }
    return owned;
}

const std::vector<std::shared_ptr<engine::Template>>* MapScript::FamilyOfTag(const std::string& tag) const {
    if (tag == tags::magnetPowerUp) return &magnetPrefabs;
    if (tag == tags::bigPotion) return &bigPotionPrefabs;
    if (tag == tags::fireball) return &fireballPrefabs;
    if (tag == tags::luckyBlast) return &luckyBlastPrefabs;
    return nullptr;
}

void MapScript::ReplacePowerUps() {
    // Adds at most one template per family, its highest owned level, so a random pick is even
    // between families, not between levels.
    for (auto* family : {&magnetPrefabs, &bigPotionPrefabs, &fireballPrefabs, &luckyBlastPrefabs})
        if (auto owned = HighestOwned(*family)) powerObject.push_back(owned);

    while (!powerUpSet.empty()) {
        engine::Ref<engine::GameObject> placeholder = powerUpSet.front();
        // The flags run parallel to powerUpSet, which is why both fronts are erased together
        // below; placeholders past the end of the flags count as not random.
        bool random = !convertPowerUpRandomly.empty() && convertPowerUpRandomly.front();
        std::shared_ptr<engine::Template> pick;
        if (random) {
            if (!powerObject.empty())
                pick = powerObject[static_cast<size_t>(
                    engine::Random::Range(0, static_cast<int>(powerObject.size())))];
        } else if (placeholder) {
            if (auto* family = FamilyOfTag(placeholder->tag)) pick = HighestOwned(*family);
        }
        // The copy takes its position, rotation and parent from the placeholder, so it is made
        // before that is destroyed. Without a pick the placeholder still goes and its spot stays
        // empty.
        if (pick && placeholder) CopyAt(pick, *placeholder);
        powerUpSet.erase(powerUpSet.begin());
        if (!convertPowerUpRandomly.empty()) convertPowerUpRandomly.erase(convertPowerUpRandomly.begin());
        if (placeholder) engine::Engine::Get().Destroy(placeholder.get());
    }
}

void MapScript::ReplaceSpeedBoosts() {
    if (speedBoostPrefabs.empty() || !speedBoostPrefabs.front()) return;
    // Marks the first level as owned, so the list below has an entry to draw from.
    engine::Prefs::SetInt(speedBoostPrefabs.front()->name, 1);
    std::vector<std::shared_ptr<engine::Template>> owned;
    // Unlike in HighestOwned, gaps do not matter and lower levels stay in the draw: owning levels
    // 0 and 2 gives even odds between the two.
    for (auto& t : speedBoostPrefabs)
        if (t && engine::Prefs::GetInt(t->name) == 1) owned.push_back(t);

    while (!speedBoost.empty()) {
        engine::Ref<engine::GameObject> placeholder = speedBoost.front();
        speedBoost.erase(speedBoost.begin());
        if (!placeholder) continue;
        engine::Transform* parent = placeholder->transform().Parent();
        // Read while the placeholder is still in the hierarchy; the copy then takes over this slot
        // among the parent's children.
        int index = placeholder->transform().SiblingIndex();
        auto& pick = owned[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(owned.size())))];
        engine::GameObject* copy = CopyAt(pick, *placeholder);
        engine::Engine::Get().Destroy(placeholder.get());
        if (copy && parent) copy->transform().SetSiblingIndex(index);
    }
}

BRAMBLE_COMPONENT(MapScript) {
    r.Field("coinSetToConvertToBoost", &MapScript::coinSetToConvertToBoost)
        .Field("coinSet", &MapScript::coinSet)
        .Field("BoostCoinsSprite", &MapScript::BoostCoinsSprite)
        .Field("coinX2Sprite", &MapScript::coinX2Sprite)
        .Field("coinX5Sprite", &MapScript::coinX5Sprite)
        .Field("powerUpSet", &MapScript::powerUpSet)
        .Field("magnetPrefabs", &MapScript::magnetPrefabs)
        .Field("bigPotionPrefabs", &MapScript::bigPotionPrefabs)
        .Field("fireballPrefabs", &MapScript::fireballPrefabs)
        .Field("luckyBlastPrefabs", &MapScript::luckyBlastPrefabs)
        .Field("convertPowerUpRandomly", &MapScript::convertPowerUpRandomly)
        .Field("speedBoost", &MapScript::speedBoost)
        .Field("speedBoostPrefabs", &MapScript::speedBoostPrefabs);
}

}  // namespace game

namespace engine {

// std::vector<bool> packs its values and offers no bool& to an element, so entries are read as
// values and appended. Only JSON booleans are accepted, not 0 or 1, and a failure names the entry
// by its index, such as "[2]" for the third.
void FieldTraits<std::vector<bool>>::Read(const nlohmann::json& j, std::vector<bool>& out, LoadContext& ctx,
                                          std::string_view f) {
    if (!j.is_array()) ctx.Fail(f, "a list", j);
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_boolean())
            ctx.Fail(std::string(f) + "[" + std::to_string(i) + "]", "true or false", j[i]);
        out.push_back(j[i].get<bool>());
    }
}

}  // namespace engine
