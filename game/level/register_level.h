#pragma once

namespace game {

/// Registers the level scene's component types: the level controller, the character, the map
/// set-up, the world actors and the follow camera.
void RegisterLevelComponents();

}  // namespace game
