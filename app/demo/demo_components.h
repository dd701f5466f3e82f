#pragma once

namespace app {

/// Registers the small components of the engine demonstration scene ("EngineDemo"): a trigger
/// that counts entries, a tween chain, a click counter and a circling mover for the trail.
void RegisterDemoComponents();

}  // namespace app
