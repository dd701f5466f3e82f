/*
 * Moves one opacity value up or down in the interface pass and paints it over the screen. The
 * direction persists between frames, so one call to sceneLoaded drives a whole fade.
 */
#include "game/menus/screen_fader.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/render/draw_list.h"
#include "engine/render/screen.h"

namespace game {

void ScreenFader::Awake() {
    instance = SelfRef<ScreenFader>();
}

// The opacity is kept, so reversing halfway continues from the current value without a jump.
void ScreenFader::sceneLoaded(int direction) {
    FadingDirection = direction;
}

void ScreenFader::OnGUI() {
    // Game time: with the time scale at 0 the fade stands still.
    a += static_cast<float>(FadingDirection) * FadingSpeed * engine::Time::deltaTime();
    // Without the clamp a finished fade would run on past its end, and the next one would first
    // have to work off the excess.
    a = std::clamp(a, 0.0f, 1.0f);
    if (a <= 0 || !engine::IsDrawingFrame()) return;
    engine::Color c = engine::GuiColor();
    c.a = a;
    engine::Rect screen{0, 0, static_cast<float>(engine::Screen::width()),
                        static_cast<float>(engine::Screen::height())};
    if (FadingTexture)
        engine::DrawTextureOnScreen(*FadingTexture, screen, c, Depth);
    else
        engine::DrawRectOnScreen(screen, {0, 0, 0, a}, Depth);
}

BRAMBLE_COMPONENT(ScreenFader) {
    r.Field("FadingTexture", &ScreenFader::FadingTexture)
        .Field("FadingSpeed", &ScreenFader::FadingSpeed)
        .Field("a", &ScreenFader::a)
        .Field("Depth", &ScreenFader::Depth)
        .Field("FadingDirection", &ScreenFader::FadingDirection)
        .Method("sceneLoaded", &ScreenFader::sceneLoaded);
}

}  // namespace game
