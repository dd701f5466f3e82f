#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/sdl_handles.h"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

class TextureCache;

/// How the renderer starts.
struct RendererOptions {
    /// No window: draw into a 1700 x 960 picture in memory (no video subsystem needed).
    bool headless = false;
    /// Window (or picture) size in pixels.
    int width = 1700, height = 960;
    /// Window title.
    std::string title = "Bramble Dash";
    /// Wait for the display's refresh when presenting (window only).
    bool vsync = true;
    /// SDL render driver for the window ("opengl", "opengles2", "software"; empty = SDL's pick).
    std::string driver = "opengl";
    /// Headless only: draw every frame instead of only the frames asked for (benchmarks).
    bool drawEveryFrame = false;
};

/// Draws each frame: the main camera's view of every enabled SpriteRenderer and every world
/// submission, then the canvases' and other interface submissions, then the immediate-mode
/// items, and presents at the end of the frame. With a window it draws every frame; headless it
/// draws only the frames asked for with RequestCapture (before that frame's Tick), so a long
/// headless run costs no drawing.
///
/// Add it with AddRenderSystem; it becomes the active draw list's owner for its lifetime.
class Renderer : public System {
  public:
    /// Opens the window or the headless picture; check ok().
    explicit Renderer(const RendererOptions& options);
    ~Renderer() override;

    /// False if the window or renderer could not be made (see error()).
    bool ok() const { return sdl_ != nullptr; }
    /// Why start-up failed.
    const std::string& error() const { return error_; }
    /// True for the in-memory backend.
    bool headless() const { return options_.headless; }

    /// Draws the next frame (also headless) and keeps its pixels for Screenshot and PixelAt.
    void RequestCapture() { captureRequested_ = true; }
    /// Writes the last captured frame as a PNG; false (logged) if there is none or writing fails.
    bool Screenshot(const std::filesystem::path& file) const;
    /// The last captured frame (RGBA32), or nullptr.
    const SDL_Surface* LastFrame() const { return lastFrame_.get(); }
    /// Colour of one pixel of the last captured frame (window pixels); black when out of range.
    Color PixelAt(int x, int y) const;
    /// True if this frame's submissions will be drawn.
    bool WillDraw() const { return drawThisFrame_; }
    /// Milliseconds the last drawn frame took (draw, read-back, present).
    float lastDrawMs() const { return lastDrawMs_; }

    /// The SDL renderer and window (window is null headless); for engine services only.
    SDL_Renderer* sdlRenderer() const { return sdl_.get(); }
    SDL_Window* window() const { return window_.get(); }

    /// Picks up the window size and decides whether this frame is drawn.
    void BeginFrame() override;
    /// Takes the main camera's view and submits every enabled SpriteRenderer.
    void Render() override;
    /// Draws the collected passes, keeps the pixels if asked, presents.
    void EndFrame() override;

  private:
    void DrawFrame();
    void DrawWorld();
    void DrawPass(const DrawList::Pass& pass, bool canvasSpace);
    void DrawImmediate();

    RendererOptions options_;
    std::string error_;
    WindowPtr window_;
    SurfacePtr target_;  // headless picture
    RendererPtr sdl_;
    std::unique_ptr<TextureCache> textures_;
    DrawList list_;
    SurfacePtr lastFrame_;
    struct View {
        bool valid = false;
        Vec2 center;
        float halfHeight = 5, aspect = 1;
        Color background;
        Rect pixelRect;
    } view_;
    bool captureRequested_ = false;
    bool capturing_ = false;
    bool drawThisFrame_ = false;
    bool videoStarted_ = false;
    float lastDrawMs_ = 0;
};

/// Makes a Renderer and adds it to `engine`; returns it (check ok()). Add the input system
/// first so each frame reads input before anything else.
Renderer& AddRenderSystem(Engine& engine, const RendererOptions& options);

}  // namespace engine
