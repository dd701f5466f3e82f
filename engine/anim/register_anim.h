#pragma once

namespace engine {

/// Registers the Animator component and the "animcontroller" and "animclip" asset loaders. The
/// app calls it once at start; tests call it before loading content that names them.
/// Animators run in their own per-frame hook: no system is needed.
void RegisterAnimComponents();

}  // namespace engine
