#pragma once

#include <memory>
#include <vector>

#include "engine/content/template_asset.h"
#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"

namespace game {

/// A level map's set-up: before the run it upgrades coin sets by the experience level and
/// replaces power-up and speed-boost placeholders by pickups of the item levels the player owns.
class MapScript : public engine::Component {
  public:
    /// Coin sets reserved for speed-boost coins (also listed in coinSet).
    std::vector<engine::Ref<engine::GameObject>> coinSetToConvertToBoost;
    /// Every coin set of the map; a set's direct children are coins tagged "coin".
    std::vector<engine::Ref<engine::GameObject>> coinSet;
    /// Pictures of a speed-boost coin, a double coin and a five-fold coin.
    std::shared_ptr<engine::Sprite> BoostCoinsSprite, coinX2Sprite, coinX5Sprite;
    /// Power-up placeholders, tagged with the family they stand for.
    std::vector<engine::Ref<engine::GameObject>> powerUpSet;
    /// Item levels of each family, level 0 first; a template's name is its level name.
    std::vector<std::shared_ptr<engine::Template>> magnetPrefabs, bigPotionPrefabs, fireballPrefabs,
        luckyBlastPrefabs;
    /// Per placeholder: true = a random owned family, false = the placeholder's own family.
    std::vector<bool> convertPowerUpRandomly;
    /// Speed-boost placeholders.
    std::vector<engine::Ref<engine::GameObject>> speedBoost;
    /// Speed-boost colours, yellow first (always owned).
    std::vector<std::shared_ptr<engine::Template>> speedBoostPrefabs;
    /// Filled at set-up: the highest owned level of each owned family.
    std::vector<std::shared_ptr<engine::Template>> powerObject;

    /// Adapts the map to the player's progress; the level controller calls it once.
    void SetMapProperties();

  private:
    void ConvertCoinSets();
    void ReplacePowerUps();
    void ReplaceSpeedBoosts();
    std::shared_ptr<engine::Template> HighestOwned(
        const std::vector<std::shared_ptr<engine::Template>>& levels) const;
    const std::vector<std::shared_ptr<engine::Template>>* FamilyOfTag(const std::string& tag) const;
};

}  // namespace game

namespace engine {

/// A list of switches in content: [true, false, ...].
template <>
struct FieldTraits<std::vector<bool>> {
    static void Read(const nlohmann::json& j, std::vector<bool>& out, LoadContext& ctx, std::string_view f);
};

}  // namespace engine
