#pragma once

#include "engine/core/math.h"

namespace engine {

/// The size of the drawing surface (the window, or the headless picture) in pixels. Screen
/// positions are window pixels with the origin at the top-left corner and y pointing down, the
/// way the mouse reports them.
class Screen {
  public:
    /// Width of the window in pixels (1700 until a renderer says otherwise).
    static int width();
    /// Height of the window in pixels (960 until a renderer says otherwise).
    static int height();
    /// Called by the renderer when the window size is known or changes.
    static void SetSize(int w, int h);
};

/// The interface canvas's reference size in pixels; also the game's forced view aspect.
inline constexpr float kReferenceWidth = 1700.0f;
inline constexpr float kReferenceHeight = 960.0f;

/// The largest rectangle of aspect `aspect` (width / height) centred in a `w` x `h` screen: the
/// letterboxed view, in screen pixels (top-left origin). Bars fill the rest.
Rect LetterboxRect(float aspect, float w, float h);

/// The screen rectangle that shows the reference canvas (1700 x 960 letterboxed into the screen).
Rect CanvasViewport();
/// Reference-canvas pixels per screen pixel's inverse: screen pixels per canvas pixel.
float CanvasScale();
/// Canvas point (reference pixels, origin bottom-left, y up) to screen pixels.
Vec2 CanvasToScreen(Vec2 canvas);
/// Screen point (window pixels, top-left origin) to canvas reference pixels (bottom-left, y up).
Vec2 ScreenToCanvas(Vec2 screen);

}  // namespace engine
