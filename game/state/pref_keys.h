#pragma once

#include <array>
#include <string_view>

namespace game::keys {

// Preference-store keys with fixed names. Every read uses the default 0 (0.0 for floats).
// Keys named after scene objects (stage buttons, level maps, store entries ...) are content.

inline constexpr std::string_view ArrayInitialized = "ArrayInitialized";  ///< int: first-launch clearing done
inline constexpr std::string_view FileLoaded = "FileLoaded";  ///< int: last stage load read the file
inline constexpr std::string_view LevelFileLoaded =
    "LevelFileLoaded";                                        ///< int: last level load read the file
inline constexpr std::string_view TotalCoins = "TotalCoins";  ///< int: coin balance
inline constexpr std::string_view Experience = "Experience";  ///< float: fill of the experience bar
inline constexpr std::string_view ExperienceLevel = "ExperienceLevel";      ///< int: experience level
inline constexpr std::string_view SelectedCharacter = "SelectedCharacter";  ///< int: character in play
inline constexpr std::string_view ShowTutorial = "ShowTutorial";            ///< int: tutorial shown once
inline constexpr std::string_view Initialized = "Initialized";              ///< int: level 0 items granted
inline constexpr std::string_view ConsentSet = "ConsentSet";  ///< int: personalised ads accepted
inline constexpr std::string_view Consent = "Consent";        ///< int: privacy popup acknowledged

// Item level keys (1 = owned): the same names as the pickups' objects.
inline constexpr std::string_view Magnet = "magnet";
inline constexpr std::string_view BigPotion = "bigPotion";
inline constexpr std::string_view Fireball = "fireball";
inline constexpr std::string_view LuckyBlast = "luckyBlast";
inline constexpr std::array<std::string_view, 4> MagnetLevels = {"magnet", "magnet1", "magnet2", "magnet3"};
inline constexpr std::array<std::string_view, 4> BigPotionLevels = {"bigPotion", "bigPotion1", "bigPotion2",
                                                                    "bigPotion3"};
inline constexpr std::array<std::string_view, 4> FireballLevels = {"fireball", "fireball1", "fireball2",
                                                                   "fireball3"};
inline constexpr std::array<std::string_view, 4> LuckyBlastLevels = {"luckyBlast", "luckyBlast1",
                                                                     "luckyBlast2", "luckyBlast3"};

// Item price index keys: how many levels of the family are owned (at most 3).
inline constexpr std::string_view MagnetIndex = "MagnetIndex";
inline constexpr std::string_view BigPotionIndex = "bigPotionIndex";
inline constexpr std::string_view FireballIndex = "fireballIndex";
inline constexpr std::string_view LuckyBlastIndex = "luckyBlastIndex";

// Item family keys: the highest item level unlocked by experience.
inline constexpr std::array<std::string_view, 4> ItemFamilies = {"Magnet", "Big Potion", "Fireball",
                                                                 "Lucky Blast"};

// Speed-boost colour keys (1 = owned), also the names of the speed-boost pickups.
inline constexpr std::array<std::string_view, 4> SpeedBoostColours = {
    "Yellow Speed Boost", "Blue Speed Boost", "Green Speed Boost", "Red Speed Boost"};

}  // namespace game::keys
