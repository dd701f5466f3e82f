#pragma once

#include <SDL_rect.h>
#include <SDL_render.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/sdl_handles.h"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

class TextureCache;

/// What one drawn frame cost. `pixels` counts every pixel written: the screen area of each fill
/// and of each picture or triangle drawn, cut to where it may draw, so a screen written once is
/// as many pixels as the screen has.
struct DrawStats {
    double pixels = 0;        ///< pixels written
    double screenPixels = 0;  ///< the output's width x height
    int drawn = 0;            ///< submissions drawn (pictures, meshes, fills)
    int culled = 0;           ///< submissions left out: off screen, or hidden under an opaque picture
    int calls = 0;            ///< draw calls handed to SDL
    int texturesMade = 0;     ///< textures made (and images decoded) for pictures new to the screen
    /// The world was held still and its picture drawn anew this frame (its pixels are counted
    /// with the frame's); a frame that only shows the held picture leaves it false.
    bool stillDrawn = false;
    /// Pixels written per screen pixel: 1 is the screen written once.
    double Overdraw() const { return screenPixels > 0 ? pixels / screenPixels : 0; }
};

/// Overdraw over every drawn frame of a run.
struct DrawTotals {
    long long frames = 0;
    double overdrawSum = 0;
    /// The highest overdraw of a frame, leaving out the frames that drew a held world's picture
    /// anew (once per popup: counted in stills, their peak in stillOverdrawPeak).
    double overdrawPeak = 0;
    long long stills = 0;
    double stillOverdrawPeak = 0;
};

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
    /// Draw world pictures as batched triangles even on SDL's software renderer, which otherwise
    /// copies them one by one (its triangle filler cannot take large pictures); for tests.
    bool meshesOnSoftware = false;
    /// Headless too (a window always does it): while a black fade over the whole output leaves at
    /// most kHiddenShade of the picture, textures new to the screen are made a share per frame
    /// (kTexelsPerHiddenFrame texels) and pictures still without one wait, unseen under the fade.
    /// A scene's dozens of new pictures are then made over the first frames of its opening fade
    /// instead of all in its first frame.
    bool spreadUploads = false;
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
    /// What a fade may leave of the picture for new textures to be spread (see spreadUploads).
    static constexpr float kHiddenShade = 0.15f;
    /// Texels of new textures made per frame under such a fade (2 MB of pixels).
    static constexpr long kTexelsPerHiddenFrame = 1L << 19;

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
    /// Headless: draws the next frame without keeping its pixels (benchmarks).
    void RequestDraw() { drawRequested_ = true; }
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
    /// What the last drawn frame drew.
    const DrawStats& lastDrawStats() const { return stats_; }
    /// Overdraw over every frame drawn so far.
    const DrawTotals& drawTotals() const { return totals_; }
    /// How many textures of pictures this renderer holds, and their bytes.
    size_t textureCount() const;
    size_t textureBytes() const;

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
    struct Cover;
    void DrawFrame();
    void FindCover(Cover& cover);
    void ClearAround(const Rect& keep);
    void DrawWorld(size_t first);
    // Walks the world's items from the front back: which are hidden under opaque pictures drawn
    // after them, and which rectangles of each large picture are left to draw (see Sprite::Pieces).
    void PlanWorld(size_t first);
    // Marks the cells of the cover grid that `r` (output pixels) hides wholly.
    void MarkCovered(const SDL_Rect& r);
    // True when every cell `b` touches is covered.
    bool CoveredBox(float x0, float y0, float x1, float y1) const;
    // Adds what of `r` (inside the drawing area) is not covered to the planned pieces.
    void AddUncovered(const SDL_Rect& r, bool blend);
    void DrawPass(const DrawList::Pass& pass, size_t first, size_t end = static_cast<size_t>(-1));
    // The first interface item from `first` on that dims the whole output with one colour (a
    // popup's background), or npos; `fold` is the multiply that stands for it over a still world.
    size_t FindDim(size_t first, SDL_Color& fold) const;
    // The clear around the view and the background under the world, as the frame needs them.
    void DrawBackground(const Cover& cover);
    void DrawImmediate(size_t first, size_t end = static_cast<size_t>(-1));
    // The first of the black fades over the whole output drawn last (the screen fader), whose
    // darkening goes into shade_ instead; the number of immediate items when there is none.
    size_t FindFade(size_t first);
    // `c` as SDL takes it, darkened by the frame's fades.
    SDL_Color Shaded(Color c) const;
    // Adds the mesh in verts_ to the batch (flushing first on a change of texture or blending):
    // its triangles `indices` (`count` of them, in threes) that touch the drawing area, whose
    // pixels are counted.
    void Batch(SDL_Texture* tex, bool blend, const int* indices, int count);
    void Flush();
    void SetClip(const SDL_Rect* rect);
    // The texture of `sprite`, counting the ones made now.
    SDL_Texture* TextureOf(const Sprite& sprite);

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
    // Per frame scratch, kept between frames so drawing allocates nothing once warmed up.
    std::vector<SDL_Vertex> verts_;       // vertices of the mesh being added
    std::vector<SDL_Vertex> batchVerts_;  // the batch waiting for SDL
    std::vector<int> batchIndices_;
    SDL_Texture* batchTexture_ = nullptr;
    bool batchBlend_ = true;
    bool clipOn_ = false;
    SDL_Rect clip_{};        // the clip rectangle SDL has (when clipOn_)
    SDL_Rect clipArea_{};    // where drawing lands: the clip, or the whole output
    bool software_ = false;  // SDL's software renderer: pictures are copied, not batched
    // The plan of the world pass (PlanWorld), kept between frames like the scratch above.
    struct PlannedPiece {
        SDL_Rect px;  // output pixels
        bool blend;
    };
    struct ItemPlan {
        enum class How : std::uint8_t { Whole, Pieces, Hidden } how = How::Whole;
        std::uint32_t first = 0, count = 0;  // its planned pieces
    };
    std::vector<ItemPlan> plans_;
    std::vector<PlannedPiece> planned_;
    std::vector<std::uint8_t> covered_;  // the cover grid: cells of kCoverCell output pixels
    std::vector<SDL_Rect> openSpans_, rowSpans_;
    int coverW_ = 0, coverH_ = 0;
    SDL_Rect coverArea_{};  // where the world pass draws
    float shade_ = 1;       // what the frame's fades leave of every colour drawn
    TexturePtr still_;      // the held world's picture (output size)
    int stillW_ = 0, stillH_ = 0;
    size_t stillUiItems_ = 0;     // interface items drawn into it
    std::uint32_t stillDim_ = 0;  // the dim drawn into it (packed RGBA), 0 for none
    // RGBA bytes of `c`, packed from the high byte; never 0 for a visible colour.
    static std::uint32_t PackedColour(Color c);
    DrawStats stats_;
    DrawTotals totals_;
    int preculled_ = 0;  // sprite renderers left unsubmitted this frame: off the view
    bool drawRequested_ = false;
    bool captureRequested_ = false;
    bool capturing_ = false;
    bool drawThisFrame_ = false;
    bool videoStarted_ = false;
    bool windowLost_ = false;  // the window system refused the window: nothing more is drawn
    long uploadBudget_ = -1;
    bool withheld_ = false;        // the last TextureOf left a new texture for a later frame
    bool withheldAny_ = false;     // some TextureOf of this frame did  // texels of new textures still to be
                                   // made this frame; -1 no limit
    const void* scene_ = nullptr;  // the scene of the last frame, to see a new one come
    float lastDrawMs_ = 0;
};

/// Makes a Renderer and adds it to `engine`; returns it (check ok()). Add the input system
/// first so each frame reads input before anything else.
Renderer& AddRenderSystem(Engine& engine, const RendererOptions& options);

}  // namespace engine
