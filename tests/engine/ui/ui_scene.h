#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/ui.h"

namespace engine::testing {

/// An engine with headless input, renderer and interface, and one canvas. Screen pixels and
/// canvas pixels coincide (1700 x 960 picture): canvas (x, y) is screen (x, 960 - y).
class UiScene : public ::testing::Test {
  protected:
    UiScene()
        : input(AddInputSystem(engine, true)),
          renderer(AddRenderSystem(engine, {.headless = true})),
          ui(AddUiSystem(engine)) {
        RegisterUiComponents();
        canvas = &engine.CreateObject("Canvas").AddComponent<Canvas>();
    }

    /// A plain image of `size` with its centre at `centre` (offset from the canvas centre).
    Image& Panel(std::string name, Vec2 centre, Vec2 size, Color c = {1, 1, 1, 1},
                 Transform* parent = nullptr) {
        GameObject& o = engine.CreateObject(std::move(name), parent ? parent : &canvas->transform());
        o.transform().SetLocalPosition({centre.x, centre.y, 0});
        o.AddComponent<RectTransform>().sizeDelta = size;
        auto& img = o.AddComponent<Image>();
        img.color = c;
        return img;
    }
    /// Screen point of canvas offset `p` from the centre.
    static Vec2 Screen(Vec2 p) { return {850 + p.x, 480 - p.y}; }
    void Frame() { engine.Tick(1.0f / 60); }
    void DrawFrame() {
        renderer.RequestCapture();
        Frame();
    }
    void Tap(Vec2 at) {
        input.InjectPointerDown(at.x, at.y);
        Frame();
        input.InjectPointerUp(at.x, at.y);
        Frame();
    }

    Engine engine;
    InputSystem& input;
    Renderer& renderer;
    UiSystem& ui;
    Canvas* canvas = nullptr;
};

/// True if the pixel is (nearly) the colour given.
inline bool Is(Color got, Color want) {
    return std::fabs(got.r - want.r) < 0.03f && std::fabs(got.g - want.g) < 0.03f &&
           std::fabs(got.b - want.b) < 0.03f;
}

}  // namespace engine::testing
