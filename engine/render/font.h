#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/assets.h"
#include "engine/core/math.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Sprite;

/// Horizontal alignment of the lines of a text block.
enum class TextAlign { Left, Center, Right };

/// A TrueType font from content/fonts/<name>.ttf, opened at each pixel size on first use.
class Font {
  public:
    /// A font read from `file` (see Load, which checks it).
    Font(std::string fontName, std::filesystem::path file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The asset name (file stem).
    const std::string& name() const { return name_; }
    /// The font opened at `pixelSize` (clamped to 1..512), or nullptr if the file is unusable.
    TTF_Font* AtSize(int pixelSize);

    /// Reads a font file; nullptr with `error` set when it cannot be opened.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file, std::string fontName,
                                      std::string& error);

  private:
    struct Closer {
        void operator()(TTF_Font* f) const;
    };
    std::string name_;
    std::filesystem::path file_;
    std::map<int, std::unique_ptr<TTF_Font, Closer>> sizes_;
};

template <>
struct AssetTraits<Font> {
    static constexpr const char* kind = "font";
};

/// Registers the "font" loader (content/fonts/<name>.ttf).
void RegisterFontLoader();

/// The picture of `text` in white at `pixelSize`, wrapped at `wrapWidth` pixels (0 = only at
/// line breaks), lines aligned by `align`; tint it when drawing. Pictures are cached by font,
/// size, text, width and alignment; the least recently used go when they pass a budget of
/// count and bytes. nullptr for empty text.
std::shared_ptr<const Sprite> TextSprite(Font& font, int pixelSize, std::string_view text, int wrapWidth,
                                         TextAlign align);
/// The picture of `text` as TextSprite makes it, with an outline of `outlinePixels` round the
/// letters in `outline` and the letters on top in `fill` (its alpha ignored): one picture where
/// drawing the outline from the white picture takes nine. Tint it with the text's alpha only.
/// Cached with the plain pictures; the plain picture when there is no outline.
std::shared_ptr<const Sprite> OutlinedTextSprite(Font& font, int pixelSize, std::string_view text,
                                                 int wrapWidth, TextAlign align, Color fill, Color outline,
                                                 int outlinePixels);
/// Immediate-mode text: `text` at `pixelSize` screen pixels, wrapped and aligned inside
/// `screenRect` (window pixels, top-left origin), drawn like DrawTextureOnScreen at `depth`.
void DrawTextOnScreen(Font& font, int pixelSize, std::string_view text, Rect screenRect, Color color,
                      int depth, TextAlign align = TextAlign::Left);
/// Drops every cached text picture (tests, scene changes of a very long run).
void ClearTextCache();
/// How many text pictures are cached, and their bytes as textures hold them.
struct TextCacheSize {
    size_t pictures = 0, bytes = 0;
};
TextCacheSize TextCacheNow();

}  // namespace engine
