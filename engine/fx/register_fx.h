#pragma once

namespace engine {

/// Registers the effect components (ParticleSystem, TrailRenderer, SpriteMeshPart,
/// VirtualCamera) for content. The app calls it once at start; tests call it before loading
/// content that names them. Their work each frame needs AddFxSystem (fx_system.h).
void RegisterFxComponents();

}  // namespace engine
