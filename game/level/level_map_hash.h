#pragma once

#include <string>
#include <string_view>

namespace game {

/// A 64-bit FNV-1a hash of `bytes` as 16 hexadecimal digits: enough to tell a changed file.
std::string HashText(std::string_view bytes);

/// The level map built into the active scene's object `levelObject` ("Stage1 Level1"): the
/// map's name and the hash of the map as the game converted it (its tiles and objects), so a
/// recording made on one version of a level is told from one made on another. Both empty when
/// the scene names no map for that object or the map cannot be read.
struct LevelMapHash {
    std::string mapName;
    std::string hash;
};
LevelMapHash HashOfLevelMap(const std::string& levelObject);

}  // namespace game
