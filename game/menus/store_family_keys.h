#pragma once

#include <array>
#include <string_view>

namespace game {

/// The keys the store writes when a level of a power-up family is bought: the item level keys
/// the map set-up reads (level 0 first) and the family's price index key.
struct FamilyKeys {
    std::string_view family;
    std::array<std::string_view, 4> levels;
    std::string_view index;
};

/// The keys of family `family` ("Magnet", "Big Potion", "Fireball", "Lucky Blast"), or nullptr.
const FamilyKeys* FamilyKeysOf(std::string_view family);

}  // namespace game
