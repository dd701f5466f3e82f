/*
 * Keeps the window size in two file-wide integers and derives from it the letterboxed rectangle
 * that shows the reference canvas. The conversions work that rectangle out anew on each call, so a
 * SetSize takes effect at once.
 */
#include "engine/render/screen.h"

#include <cmath>

namespace engine {

namespace {
int gWidth = static_cast<int>(kReferenceWidth);
int gHeight = static_cast<int>(kReferenceHeight);
}  // namespace

int Screen::width() {
    return gWidth;
}
int Screen::height() {
    return gHeight;
}
void Screen::SetSize(int w, int h) {
    // A size of zero or less becomes 1, which keeps the canvas scale above zero for the division
    // in ScreenToCanvas.
    gWidth = w > 0 ? w : 1;
    gHeight = h > 0 ? h : 1;
}

Rect LetterboxRect(float aspect, float w, float h) {
    if (aspect <= 0 || w <= 0 || h <= 0) return {0, 0, w, h};
    // The window's own shape (within rounding) needs no bars.
    if (std::fabs(w / h - aspect) <= aspect * 1e-5f) return {0, 0, w, h};
    if (w / h > aspect) {
        // Wider than the view: bars left and right.
        float vw = h * aspect;
        // A 2000 x 960 screen at aspect 1700 / 960 gives vw = 1700 and bars of 150 on each side.
        return {(w - vw) * 0.5f, 0, vw, h};
    }
    float vh = w / aspect;
    return {0, (h - vh) * 0.5f, w, vh};
}

Rect CanvasViewport() {
    return LetterboxRect(kReferenceWidth / kReferenceHeight, static_cast<float>(gWidth),
                         static_cast<float>(gHeight));
}

float CanvasScale() {
    return CanvasViewport().w / kReferenceWidth;
}

Vec2 CanvasToScreen(Vec2 canvas) {
    Rect vp = CanvasViewport();
    float s = vp.w / kReferenceWidth;
    return {vp.x + canvas.x * s, vp.y + (kReferenceHeight - canvas.y) * s};
}

Vec2 ScreenToCanvas(Vec2 screen) {
    Rect vp = CanvasViewport();
    float s = vp.w / kReferenceWidth;
    return {(screen.x - vp.x) / s, kReferenceHeight - (screen.y - vp.y) / s};
}

}  // namespace engine
