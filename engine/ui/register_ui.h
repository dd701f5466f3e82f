#pragma once

namespace engine {

/// Registers the interface components (Canvas, RectTransform, Image, Text, Button, ScrollRect,
/// RectMask2D). The app calls it once at start; tests call it before loading content.
void RegisterUiComponents();

}  // namespace engine
