#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace engine::testing {

/// An engine with a headless renderer and a main camera at the origin (half-height 5 units,
/// so 96 screen pixels per unit in a 1700 x 960 picture).
class HeadlessScene : public ::testing::Test {
  protected:
    explicit HeadlessScene(RendererOptions options = {.headless = true})
        : renderer(AddRenderSystem(engine, options)) {
        ProjectSettings::Current().sortingLayers = {"Background", "Default", "Foreground"};
        GameObject& cam = engine.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        camera = &cam.AddComponent<Camera>();
        camera->backgroundColor = {0, 0, 0, 1};
        camera->SetAspect(1700.0f / 960.0f);
    }
    ~HeadlessScene() override { ProjectSettings::Current().sortingLayers.clear(); }

    /// Draws one frame and keeps its pixels.
    void DrawFrame() {
        renderer.RequestCapture();
        engine.Tick(1.0f / 60);
    }
    /// A sprite renderer showing a `units`-wide square of colour `c` at `pos`.
    SpriteRenderer& Square(Vec3 pos, Color c, std::string layer = "Default", int order = 0, float units = 1) {
        GameObject& o = engine.CreateObject("square");
        o.transform().SetPosition(pos);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.sprite = Sprite::Solid("white", 100, 100, {1, 1, 1, 1});
        r.sprite->pixelsPerUnit = 100 / units;
        r.color = c;
        r.sortingLayerName = std::move(layer);
        r.sortingOrder = order;
        return r;
    }

    Engine engine;
    Renderer& renderer;
    Camera* camera = nullptr;
};

/// Colours equal within one step of 8-bit rounding (and a little blending slack).
inline ::testing::AssertionResult Near(Color got, Color want, float tolerance = 0.02f) {
    if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
        std::fabs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

}  // namespace engine::testing
