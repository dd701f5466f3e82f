/*
 * Turns strings into cached pictures and opens TrueType fonts at the pixel sizes asked for.
 * TextSprite and OutlinedTextSprite bring their arguments into range as a TextKey for
 * MakeTextSprite. That looks in the cache and, on a miss, gets the open font from AtSize, renders
 * white letters, adds an outline if asked, evicts old entries and stores the result.
 * DrawTextOnScreen places such a picture in a rectangle. The cache, its byte total and its use
 * counter are globals shared by all fonts and have no lock, so calls must stay on one thread.
 */
#include "engine/render/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>

#include "engine/core/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"

namespace engine {

namespace {

// Checking TTF_WasInit first keeps repeated calls from raising the library's own init count.
bool EnsureTtf(std::string& error) {
    if (TTF_WasInit() > 0) return true;
    if (TTF_Init() != 0) {
        error = std::string("fonts: ") + TTF_GetError();
        return false;
    }
    return true;
}

// Text pictures by font, size, text, wrap width and alignment; the least recently used go first.
struct TextKey {
    const Font* font;
    int size;
    std::string text;
    int wrap;
    TextAlign align;
    // An outlined picture: the outline's width in pixels, the letters' and the outline's colours.
    int outline = 0;
    std::uint32_t fill = 0, outlineColor = 0;
    bool operator<(const TextKey& o) const {
        // The text comes last so that strings are compared only when every cheaper field is equal.
        // A new field that changes the picture must join both ties, or two different pictures
        // would share one entry.
        return std::tie(font, size, wrap, align, outline, fill, outlineColor, text) <
               std::tie(o.font, o.size, o.wrap, o.align, o.outline, o.fill, o.outlineColor, o.text);
    }
};
struct TextEntry {
    std::shared_ptr<const Sprite> sprite;
    std::uint64_t lastUse = 0;
    size_t bytes = 0;  // of its picture, as a texture holds it
};
constexpr size_t kMaxTextEntries = 512;
// A score that changes with every coin makes a new picture each time: past this many bytes of
// pictures the least recently used go, down to three quarters of it, though never the most
// recent kKeptTextEntries (a menu's texts all stay).
constexpr size_t kMaxTextBytes = size_t{4} << 20;
constexpr size_t kKeptTextEntries = 64;
std::map<TextKey, TextEntry> gTextCache;
// Goes up on every hit and every insert, so no two entries share a lastUse and a larger value
// means more recent.
std::uint64_t gTextUse = 0;
// Must equal the sum of `bytes` over gTextCache: each insert, erase and clear has to adjust it.
size_t gTextBytes = 0;

template <class Pred>
void DropText(Pred&& drop) {
    for (auto it = gTextCache.begin(); it != gTextCache.end();) {
        if (drop(*it)) {
            // Subtracted before the erase, which destroys the entry the iterator points at.
            gTextBytes -= it->second.bytes;
            it = gTextCache.erase(it);
        } else {
            ++it;
        }
    }
}

// Makes room for a picture of `adding` bytes that is not in the cache yet. With 512 small entries
// the next one would be the 513th, so the 384 most recent stay and 128 go. Trimming to three
// quarters spares the following inserts this copy and sort.
void EvictOldText(size_t adding) {
    bool tooMany = gTextCache.size() + 1 > kMaxTextEntries;
    bool tooBig = gTextBytes + adding > kMaxTextBytes && gTextCache.size() >= kKeptTextEntries;
    if (!tooMany && !tooBig) return;
    std::vector<std::pair<std::uint64_t, size_t>> uses;  // last use, bytes
    uses.reserve(gTextCache.size());
    for (auto& [k, e] : gTextCache) uses.emplace_back(e.lastUse, e.bytes);
    std::sort(uses.begin(), uses.end(), std::greater<>());
    // Keep the most recent until either budget's three quarters would be passed.
    size_t kept = 0, bytes = adding;
    for (; kept < uses.size(); ++kept) {
        bool withinCount = kept + 1 <= kMaxTextEntries * 3 / 4;
        bool withinBytes = bytes + uses[kept].second <= kMaxTextBytes * 3 / 4;
        if (kept >= kKeptTextEntries && !(withinCount && withinBytes)) break;
        bytes += uses[kept].second;
    }
    if (kept == uses.size()) return;
    // Uses are sorted newest first, so the last one kept is the cut-off; as lastUse values are
    // unique, exactly the entries after it are dropped.
    std::uint64_t oldestKept = kept > 0 ? uses[kept - 1].first : ~std::uint64_t{0};
    DropText([oldestKept](const auto& kv) { return kv.second.lastUse < oldestKept; });
}

std::uint32_t Pack(Color c) {
    auto ch = [](float v) { return static_cast<std::uint32_t>(Clamp(v, 0, 1) * 255.0f + 0.5f); };
    return ch(c.r) << 24 | ch(c.g) << 16 | ch(c.b) << 8 | ch(c.a);
}

// Puts `letters` (RGBA32, white, coverage in alpha) over `out` at (x, y) in `colour` (straight
// alpha, "over"), its alpha times `alpha` (0..255).
void Over(const SDL_Surface* letters, SDL_Surface* out, int x, int y, std::uint32_t colour) {
    const unsigned cr = colour >> 24, cg = (colour >> 16) & 255, cb = (colour >> 8) & 255, ca = colour & 255;
    for (int ly = 0; ly < letters->h; ++ly) {
        const auto* src = static_cast<const Uint8*>(letters->pixels) + ly * letters->pitch;
        auto* dst = static_cast<Uint8*>(out->pixels) + (ly + y) * out->pitch + x * 4;
        for (int lx = 0; lx < letters->w; ++lx, src += 4, dst += 4) {
            const unsigned sa = src[3] * ca / 255;
            // Besides saving work, this keeps `oa` above zero for the divisions below.
            if (sa == 0) continue;
            // Keeping alpha at 255 times its scale delays rounding to the end. With sa = 128 over
            // an opaque pixel, oa = 32640 + 255 * 127 = 65025, which comes back as alpha 255;
            // white over black then mixes to 128.
            const unsigned da = dst[3], oa = sa * 255 + da * (255 - sa);  // alpha x 255
            auto mix = [&](unsigned s, unsigned d) {
                return static_cast<Uint8>((s * sa * 255 + d * da * (255 - sa) + oa / 2) / oa);
            };
            dst[0] = mix(cr, dst[0]);
            dst[1] = mix(cg, dst[1]);
            dst[2] = mix(cb, dst[2]);
            dst[3] = static_cast<Uint8>((oa + 127) / 255);
        }
    }
}

}  // namespace

void Font::Closer::operator()(TTF_Font* f) const {
    TTF_CloseFont(f);
}

Font::Font(std::string fontName, std::filesystem::path file)
    : name_(std::move(fontName)), file_(std::move(file)) {}

Font::~Font() {
    // Cached pictures of this font must not outlive it (their key holds its address).
    DropText([this](const auto& kv) { return kv.first.font == this; });
}

TTF_Font* Font::AtSize(int pixelSize) {
    // The clamp comes before the lookup, so sizes 600 and 512 share one opened font.
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (auto it = sizes_.find(pixelSize); it != sizes_.end()) return it->second.get();
    std::string error;
    if (!EnsureTtf(error)) {
        Log::Error(error);
        return nullptr;
    }
    // A failed open is not remembered, so the next call tries the file again and logs again.
    std::unique_ptr<TTF_Font, Closer> f(TTF_OpenFont(file_.string().c_str(), pixelSize));
    if (!f) {
        Log::Error("font \"" + name_ + "\": " + TTF_GetError());
        return nullptr;
    }
    // Taken before the move, which leaves `f` empty. The Font keeps ownership, so callers must not
    // close the pointer or use it after the Font is gone.
    TTF_Font* raw = f.get();
    sizes_.emplace(pixelSize, std::move(f));
    return raw;
}

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file, std::string fontName,
                                 std::string& error) {
    if (!EnsureTtf(error)) return nullptr;
    // Open once to check the file; sizes are opened as they are asked for.
    std::unique_ptr<TTF_Font, Closer> probe(TTF_OpenFont(file.string().c_str(), 16));
    if (!probe) {
        error = "font \"" + fontName + "\": cannot read " + file.string() + ": " + TTF_GetError();
        return nullptr;
    }
    auto font = std::make_shared<Font>(std::move(fontName), file);
    // The probe is kept as size 16, so the first request for that size does not open the file
    // again.
    font->sizes_.emplace(16, std::move(probe));
    return font;
}

void RegisterFontLoader() {
    Assets::RegisterLoader("font", [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        // A name must be a plain file stem: "ui/title" and "../title" fail on the slash, ".title"
        // on its leading dot.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name.front() == '.') {
            error = "font \"" + name + "\": not a font name";
            return nullptr;
        }
        return Font::Load(Assets::ContentRoot() / "fonts" / (name + ".ttf"), name, error);
    });
}

namespace {

// Returns the picture for `key`, made on a miss. `key.font` must be the address of `font`.
// Failures give nullptr and are not cached, so the same text is tried again on the next call.
std::shared_ptr<const Sprite> MakeTextSprite(Font& font, TextKey key) {
    if (auto it = gTextCache.find(key); it != gTextCache.end()) {
        it->second.lastUse = ++gTextUse;
        return it->second.sprite;
    }
    TTF_Font* f = font.AtSize(key.size);
    if (!f) return nullptr;
    // Alignment is a setting of the opened font, which texts of the same size share, so it is set
    // before every render.
    TTF_SetFontWrappedAlign(f, key.align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                               : key.align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                : TTF_WRAPPED_ALIGN_RIGHT);
    SurfacePtr s(TTF_RenderUTF8_Blended_Wrapped(f, key.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                static_cast<Uint32>(key.wrap)));
    if (!s) {
        Log::Error("text \"" + key.text + "\": " + TTF_GetError());
        return nullptr;
    }
    if (key.outline > 0) {
        // The letters in the outline colour in eight directions, then in their own on top.
        SurfacePtr letters(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
        // `e` is the diagonal step, p divided by the square root of two, so corners lie about as
        // far out as the sides: p = 4 gives 2.83, rounded to 3. It is at least 1 and never more
        // than p.
        const int p = key.outline,
                  e = std::max(1, static_cast<int>(std::lround(static_cast<float>(p) * 0.7071f)));
        // A margin of p on each side holds every offset copy, since p plus an offset stays within
        // 0..2p.
        SurfacePtr out(letters ? SDL_CreateRGBSurfaceWithFormat(0, letters->w + 2 * p, letters->h + 2 * p, 32,
                                                                SDL_PIXELFORMAT_RGBA32)
                               : nullptr);
        if (!out) {
            Log::Error("text \"" + key.text + "\": " + SDL_GetError());
            return nullptr;
        }
        SDL_FillRect(out.get(), nullptr, 0);
        const int offsets[8][2] = {{p, 0}, {-p, 0}, {0, p}, {0, -p}, {e, e}, {-e, e}, {e, -e}, {-e, -e}};
        for (const auto& o : offsets) Over(letters.get(), out.get(), p + o[0], p + o[1], key.outlineColor);
        // The key's fill has its alpha bits cleared; they are set to 255 here so the letters cover
        // the outline beneath them.
        Over(letters.get(), out.get(), p, p, key.fill | 255u);
        s = std::move(out);
    }
    std::shared_ptr<const Sprite> sprite = std::make_shared<Sprite>("text", std::move(s), 1.0f, Vec2{0, 0});
    size_t bytes = static_cast<size_t>(sprite->width) * static_cast<size_t>(sprite->height) * 4;
    // Runs before the insert so that the new picture cannot be among those evicted. Callers still
    // holding an evicted sprite keep it alive through their shared_ptr, though its bytes are no
    // longer counted.
    EvictOldText(bytes);
    gTextCache[std::move(key)] = {sprite, ++gTextUse, bytes};
    gTextBytes += bytes;
    return sprite;
}

}  // namespace

std::shared_ptr<const Sprite> TextSprite(Font& font, int pixelSize, std::string_view text, int wrapWidth,
                                         TextAlign align) {
    if (text.empty()) return nullptr;
    // Size is clamped as in AtSize, so equal pictures get equal keys. A negative width becomes 0,
    // as it would turn into a huge one when cast to Uint32.
    return MakeTextSprite(
        font, {&font, std::clamp(pixelSize, 1, 512), std::string(text), std::max(wrapWidth, 0), align});
}

std::shared_ptr<const Sprite> OutlinedTextSprite(Font& font, int pixelSize, std::string_view text,
                                                 int wrapWidth, TextAlign align, Color fill, Color outline,
                                                 int outlinePixels) {
    if (text.empty()) return nullptr;
    if (outlinePixels <= 0 || outline.a <= 0) return TextSprite(font, pixelSize, text, wrapWidth, align);
    TextKey key{&font, std::clamp(pixelSize, 1, 512), std::string(text), std::max(wrapWidth, 0), align};
    // The cap bounds the picture's growth: an outline of 100 becomes 64, adding 128 pixels to
    // width and height.
    key.outline = std::min(outlinePixels, 64);
    // Alpha is left out of the key, so a text fading in or out reuses one picture instead of
    // making one per alpha step.
    key.fill = Pack({fill.r, fill.g, fill.b, 1}) & ~255u;
    key.outlineColor = Pack(outline);
    return MakeTextSprite(font, std::move(key));
}

void DrawTextOnScreen(Font& font, int pixelSize, std::string_view text, Rect screenRect, Color color,
                      int depth, TextAlign align) {
    // Leaving early also saves rendering and caching pictures in frames that are not drawn.
    if (!IsDrawingFrame()) return;
    auto sprite = TextSprite(font, pixelSize, text, static_cast<int>(screenRect.w), align);
    if (!sprite) return;
    float w = static_cast<float>(sprite->width), h = static_cast<float>(sprite->height);
    // The picture can be narrower than the rectangle, so the block itself is placed too: in one at
    // x = 100, 200 wide, a picture of 120 starts at 100, 140 or 180. Its own width and height are
    // passed on, so it is not stretched to fit.
    float x = align == TextAlign::Left     ? screenRect.x
              : align == TextAlign::Center ? screenRect.x + (screenRect.w - w) / 2
                                           : screenRect.x + screenRect.w - w;
    DrawTextureOnScreen(*sprite, {x, screenRect.y, w, h}, color, depth);
}

void ClearTextCache() {
    // gTextUse keeps counting, as only the order of its values matters. Sprites held elsewhere
    // stay valid.
    gTextCache.clear();
    gTextBytes = 0;
}

TextCacheSize TextCacheNow() {
    return {gTextCache.size(), gTextBytes};
}

}  // namespace engine
