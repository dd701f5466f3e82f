#pragma once

#include <vector>

#include "engine/core/field_traits.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game {

/// One experience level at which a character unlocks.
struct CharcterIndexY {
    /// The experience level that unlocks the character.
    int requiredExperience = 0;
};

/// One unlockable character: its announcement and its thresholds.
struct CharcterIndexX {
    /// The character's unlock announcement; its name is the character's unlock key.
    engine::Ref<engine::GameObject> mainObject;
    /// The experience levels at which the character unlocks.
    std::vector<CharcterIndexY> experienceData;
};

/// The character unlock table.
struct Character2DArray {
    /// One entry per unlockable character.
    std::vector<CharcterIndexX> characterData;
};

/// One threshold of an item family; its position in the list is the item level it unlocks.
struct IndexY {
    /// The experience level that unlocks the item level.
    int requiredExperience = 0;
};

/// One item family: its announcement and its thresholds.
struct IndexX {
    /// The family's unlock announcement; its name is the family's key (highest level unlocked).
    engine::Ref<engine::GameObject> mainObject;
    /// The family's thresholds, item level 0 first.
    std::vector<IndexY> experienceData;
};

/// The item unlock table.
struct Items2DArray {
    /// One entry per item family.
    std::vector<IndexX> itemData;
};

}  // namespace game

namespace engine {

template <>
struct RecordFields<game::CharcterIndexY> {
    static constexpr auto Describe = [](auto&& fn) {
        fn("requiredExperience", &game::CharcterIndexY::requiredExperience);
    };
};
template <>
struct RecordFields<game::CharcterIndexX> {
    static constexpr auto Describe = [](auto&& fn) {
        fn("mainObject", &game::CharcterIndexX::mainObject);
        fn("experienceData", &game::CharcterIndexX::experienceData);
    };
};
template <>
struct RecordFields<game::Character2DArray> {
    static constexpr auto Describe = [](auto&& fn) {
        fn("characterData", &game::Character2DArray::characterData);
    };
};
template <>
struct RecordFields<game::IndexY> {
    static constexpr auto Describe = [](auto&& fn) {
        fn("requiredExperience", &game::IndexY::requiredExperience);
    };
};
template <>
struct RecordFields<game::IndexX> {
    static constexpr auto Describe = [](auto&& fn) {
        fn("mainObject", &game::IndexX::mainObject);
        fn("experienceData", &game::IndexX::experienceData);
    };
};
template <>
struct RecordFields<game::Items2DArray> {
    static constexpr auto Describe = [](auto&& fn) { fn("itemData", &game::Items2DArray::itemData); };
};

}  // namespace engine
