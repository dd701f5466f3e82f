#pragma once

#include <string>

namespace game {

/// Registers every component type of the game with the engine's registry.
void RegisterGameComponents();

/// Sets the game-wide state the way the selection screens would for "S-L" (stage S, level L,
/// both 1-based) and returns the name of the level scene to open.
std::string PrepareLevelFromCommandLine(const std::string& level);

/// Sets the game-wide state for a scene opened by name at start: the level selection and the
/// level scene find the first stage chosen, as the stage selection would leave it.
void PrepareSceneFromCommandLine(const std::string& scene);

}  // namespace game
