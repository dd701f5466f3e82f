#include "engine/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/render/window_system_errors.h"

namespace engine {

Renderer::Renderer(const RendererOptions& options) : options_(options) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // SDL turns batching off when a driver is named; the draw lists are built for batching.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const int w = options_.width > 0 ? options_.width : 1700, h = options_.height > 0 ? options_.height : 960;
    if (options_.headless) {
        target_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
        if (target_) sdl_.reset(SDL_CreateSoftwareRenderer(target_.get()));
        if (!sdl_) error_ = std::string("headless renderer: ") + SDL_GetError();
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error_ = std::string("video: ") + SDL_GetError();
            return;
        }
        videoStarted_ = true;
        if (!options_.driver.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, options_.driver.c_str());
        window_.reset(
            SDL_CreateWindow(options_.title.c_str(), 0, 0, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN));
        if (!window_) {
            error_ = std::string("window: ") + SDL_GetError();
            return;
        }
        Uint32 flags = SDL_RENDERER_ACCELERATED;
        if (options_.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
        sdl_.reset(SDL_CreateRenderer(window_.get(), -1, flags));
        if (!sdl_) {
            Log::Warning(std::string("renderer \"") + options_.driver + "\" unavailable (" + SDL_GetError() +
                         "): using SDL's fallback");
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
            sdl_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
        }
        if (!sdl_) error_ = std::string("renderer: ") + SDL_GetError();
        if (sdl_) WatchWindowSystemErrors();
    }
    if (!sdl_) {
        Log::Error(error_);
        return;
    }
    SDL_SetRenderDrawBlendMode(sdl_.get(), SDL_BLENDMODE_BLEND);
    textures_ = std::make_unique<TextureCache>(sdl_.get());
    int ow = w, oh = h;
    SDL_GetRendererOutputSize(sdl_.get(), &ow, &oh);
    Screen::SetSize(ow, oh);
    DrawList::SetActive(&list_);
    list_.drawing = !options_.headless || options_.drawEveryFrame;
}

Renderer::~Renderer() {
    if (DrawList::Active() == &list_) DrawList::SetActive(nullptr);
    list_.Clear();
    still_.reset();
    textures_.reset();
    if (windowLost_) {
        // What is left of a window destroyed from outside is not touched again: taking it down
        // would only meet the window system's refusal once more, which X11 answers by ending the
        // process. The process is about to end anyway.
        (void)sdl_.release();
        (void)window_.release();
        return;
    }
    sdl_.reset();
    target_.reset();
    window_.reset();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Renderer::BeginFrame() {
    if (!sdl_) return;
    if (window_ && !windowLost_) {
        // A window destroyed by another program: the run ends in order, with what it wrote kept.
        const std::string refused = TakeWindowSystemError();
        if (!refused.empty()) {
            windowLost_ = true;
            if (Engine::Exists())
                Engine::Get().SetFatalError("the window system refused the game's window (" + refused +
                                            "): it was closed or destroyed from outside");
        }
    }
    if (windowLost_) {
        drawThisFrame_ = capturing_ = captureRequested_ = drawRequested_ = false;
        list_.Clear();
        list_.drawing = false;
        return;
    }
    if (Engine::Exists()) {
        // A new scene: the texts of the one that went are let go with it.
        const void* scene = &Engine::Get().ActiveScene();
        if (scene_ && scene != scene_) {
            ClearTextCache();
#ifdef __GLIBC__
            // The old scene's pictures, textures and texts are freed by now: the heap gives the
            // pages back, so the process's size comes down with them.
            malloc_trim(0);
#endif
        }
        scene_ = scene;
    }
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_.get(), &w, &h) == 0) Screen::SetSize(w, h);
    capturing_ = captureRequested_;
    bool asked = capturing_ || drawRequested_;
    captureRequested_ = drawRequested_ = false;
    drawThisFrame_ = !options_.headless || options_.drawEveryFrame || asked;
    list_.Clear();
    list_.drawing = drawThisFrame_;
    DrawList::SetActive(&list_);
}

namespace {

// True when nothing of `r` can reach into `seen` (world units): every point of its picture lies
// within the picture's diagonal, times how far the pivot sits out, of its position.
bool OffView(const SpriteRenderer& r, const Rect& seen) {
    if (r.CullsItself()) return false;
    if (!r.sprite) return true;
    const Transform& t = r.transform();
    Vec3 p = t.Position(), scale = t.LossyScale();
    Vec2 area = r.drawMode == SpriteDrawMode::Tiled ? r.size : r.sprite->WorldSize();
    Vec2 piv = r.sprite->pivot;
    float out =
        std::max({1.0f, std::fabs(piv.x), std::fabs(1 - piv.x), std::fabs(piv.y), std::fabs(1 - piv.y)});
    float reach = std::hypot(area.x * scale.x, area.y * scale.y) * out;
    return p.x + reach < seen.x || p.x - reach > seen.x + seen.w || p.y + reach < seen.y ||
           p.y - reach > seen.y + seen.h;
}

}  // namespace

void Renderer::Render() {
    view_ = {};
    preculled_ = 0;
    if (!sdl_ || !drawThisFrame_) return;
    if (Camera* cam = Camera::main()) {
        Vec3 p = cam->transform().Position();
        view_ = {true, p.XY(), cam->orthographicSize, cam->aspect(), cam->backgroundColor, cam->PixelRect()};
    }
    if (!view_.valid || view_.pixelRect.h <= 0 || view_.halfHeight <= 0) {
        for (SpriteRenderer* r : SpriteRenderer::Enabled()) r->Submit();
        return;
    }
    // The world rectangle the view shows; renderers clearly outside it are not submitted.
    const float halfH = view_.halfHeight, halfW = halfH * view_.pixelRect.w / view_.pixelRect.h;
    const Rect seen{view_.center.x - halfW, view_.center.y - halfH, 2 * halfW, 2 * halfH};
    for (SpriteRenderer* r : SpriteRenderer::Enabled()) {
        if (OffView(*r, seen)) {
            ++preculled_;
            continue;
        }
        r->Submit();
    }
}

void Renderer::EndFrame() {
    if (!sdl_ || !drawThisFrame_) return;
    Uint64 start = SDL_GetPerformanceCounter();
    uploadBudget_ = -1;
    if (!options_.headless || options_.spreadUploads) {
        // Under a fade that all but hides the picture, new textures are made a share per frame
        // (a held world's picture drawn without some of them is drawn again the next frame).
        list_.Sort();
        FindFade(0);
        if (shade_ <= kHiddenShade) uploadBudget_ = kTexelsPerHiddenFrame;
        shade_ = 1;
    }
    const size_t decoded = textures_->Prepare(list_, uploadBudget_);
    DrawFrame();
    stats_.texturesMade += static_cast<int>(decoded);
    if (capturing_) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_.get(), &w, &h);
        SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
        if (shot &&
            SDL_RenderReadPixels(sdl_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0)
            lastFrame_ = std::move(shot);
        else
            Log::Error(std::string("frame capture failed: ") + SDL_GetError());
        capturing_ = false;
    }
    if (window_) SDL_RenderPresent(sdl_.get());
    list_.Clear();
    lastDrawMs_ = static_cast<float>(static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
                                     static_cast<double>(SDL_GetPerformanceFrequency()));
}

size_t Renderer::textureCount() const {
    return textures_ ? textures_->size() : 0;
}

size_t Renderer::textureBytes() const {
    return textures_ ? textures_->bytes() : 0;
}

bool Renderer::Screenshot(const std::filesystem::path& file) const {
    if (!lastFrame_) {
        Log::Error("screenshot " + file.string() + ": no frame was captured");
        return false;
    }
    if (IMG_SavePNG(lastFrame_.get(), file.string().c_str()) != 0) {
        Log::Error("screenshot " + file.string() + ": " + IMG_GetError());
        return false;
    }
    return true;
}

Color Renderer::PixelAt(int x, int y) const {
    if (!lastFrame_ || x < 0 || y < 0 || x >= lastFrame_->w || y >= lastFrame_->h) return {0, 0, 0, 1};
    // pitch is the row length in bytes and may include padding, so the row is found with a byte
    // pointer before indexing whole pixels.
    const auto* row = static_cast<const Uint8*>(lastFrame_->pixels) + y * lastFrame_->pitch;
    Uint32 px = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(px, lastFrame_->format, &r, &g, &b, &a);
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// The engine takes ownership; the returned reference is valid as long as the engine keeps the
// system.
Renderer& AddRenderSystem(Engine& engine, const RendererOptions& options) {
    return engine.AddSystem(std::make_unique<Renderer>(options));
}

}  // namespace engine
