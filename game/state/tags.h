#pragma once

#include <array>
#include <string_view>

namespace game::tags {

// The tags the game's code tests or sets. Each must be in the project's tag list
// (content/project.json); a test checks it.

inline constexpr std::string_view border = "border";                  ///< edge of the level: game over
inline constexpr std::string_view enemy = "enemy";                    ///< monster
inline constexpr std::string_view obstacle = "obstacle";              ///< breakable wall
inline constexpr std::string_view platform = "platform";              ///< platform of a lane
inline constexpr std::string_view springBoard = "springBoard";        ///< spring board: launch
inline constexpr std::string_view endCollider = "endCollider";        ///< finish line
inline constexpr std::string_view coin = "coin";                      ///< coin worth 1
inline constexpr std::string_view coinX2 = "coinX2";                  ///< coin worth 2
inline constexpr std::string_view coinX5 = "coinX5";                  ///< coin worth 5
inline constexpr std::string_view speedBoostCoin = "speedBoostCoin";  ///< coin worth 15, faster run
inline constexpr std::string_view largeCoin = "largeCoin";            ///< large coin: points only
inline constexpr std::string_view star = "star";                      ///< star of the level
inline constexpr std::string_view balloon = "balloon";                ///< balloon: points
inline constexpr std::string_view magnetPowerUp = "magnetPowerUp";    ///< magnet pickup and placeholder
inline constexpr std::string_view bigPotion = "bigPotion";            ///< big-potion pickup
inline constexpr std::string_view luckyBlast = "luckyBlast";          ///< lucky-blast pickup
inline constexpr std::string_view fireball = "fireball";              ///< fireball pickup
inline constexpr std::string_view speedBoost = "speedBoost";          ///< speed-boost pickup
inline constexpr std::string_view stopTrigger = "stopTrigger";        ///< start of the finish area
inline constexpr std::string_view cannon = "cannon";                  ///< cannon: launch
inline constexpr std::string_view screamSound = "screamSound";        ///< fall zone
inline constexpr std::string_view CameraFollow = "CameraFollow";      ///< jump input becomes active
inline constexpr std::string_view cloud = "cloud";                    ///< background cloud
inline constexpr std::string_view Item = "Item";                      ///< unlocked item level being shown
inline constexpr std::string_view OtherItem = "OtherItem";            ///< unlocked other item being shown
inline constexpr std::string_view Character = "Character";            ///< unlocked character being shown

/// Every tag above, for the check against the project's list.
inline constexpr std::array all = {
    border,       enemy,      obstacle,       platform,   springBoard, endCollider, coin,
    coinX2,       coinX5,     speedBoostCoin, largeCoin,  star,        balloon,     magnetPowerUp,
    bigPotion,    luckyBlast, fireball,       speedBoost, stopTrigger, cannon,      screamSound,
    CameraFollow, cloud,      Item,           OtherItem,  Character};

}  // namespace game::tags
