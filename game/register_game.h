#pragma once

#include <string>

namespace game {

/// Registers every component type of the game with the engine's registry.
void RegisterGameComponents();

/// Sets the game-wide state the way the selection screens would for "S-L" (stage S, level L,
/// both 1-based) and returns the name of the level scene to open.
std::string PrepareLevelFromCommandLine(const std::string& level);

}  // namespace game
