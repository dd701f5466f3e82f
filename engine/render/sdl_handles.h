#pragma once

#include <memory>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;
struct SDL_Window;

namespace engine {

/// Frees SDL objects; one overload per type so each handle below is a plain unique_ptr.
struct SdlDeleter {
    void operator()(SDL_Surface* s) const;
    void operator()(SDL_Texture* t) const;
    void operator()(SDL_Renderer* r) const;
    void operator()(SDL_Window* w) const;
};

/// Owning handles for SDL objects.
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;

}  // namespace engine
