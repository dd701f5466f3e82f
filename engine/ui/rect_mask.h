#pragma once

#include "engine/core/component.h"

namespace engine {

/// Clips its children to its own rectangle (axis-aligned), for drawing and for the pointer:
/// the viewport of a scroll view.
class RectMask2D : public Component {};

}  // namespace engine
