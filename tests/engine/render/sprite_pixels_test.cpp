// A sprite's image is decoded only to make a texture and let go once the texture holds it, yet
// every renderer that draws the sprite shows the right picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/texture_cache.h"
#include "headless_scene.h"
#include "tests/support/temp_folder.h"

namespace engine::testing {
namespace {

constexpr Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};
constexpr int kCx = 850, kCy = 480;

// An 8 x 4 PNG, red on the left half and blue on the right.
void WriteHalves(const std::filesystem::path& file) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_Rect left{0, 0, 4, 4}, right{4, 0, 4, 4};
    SDL_FillRect(s.get(), &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s.get(), &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    ASSERT_EQ(IMG_SavePNG(s.get(), file.string().c_str()), 0) << IMG_GetError();
}

// The colour a second, separate software renderer draws the sprite with at picture pixel (x, y)
// when the sprite fills its 80 x 40 picture.
Color DrawnElsewhere(const Sprite& sprite, int x, int y) {
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, 80, 40, 32, SDL_PIXELFORMAT_RGBA32));
    RendererPtr r(SDL_CreateSoftwareRenderer(target.get()));
    Color out{0, 0, 0, 0};
    {
        TextureCache cache(r.get());
        SDL_Texture* tex = sprite.TextureFor(r.get());
        if (!tex) return out;
        SDL_RenderCopy(r.get(), tex, nullptr, nullptr);
        SDL_RenderFlush(r.get());
        Uint8 cr, cg, cb, ca;
        SDL_GetRGBA(static_cast<Uint32*>(target->pixels)[y * target->pitch / 4 + x], target->format, &cr, &cg,
                    &cb, &ca);
        out = {cr / 255.0f, cg / 255.0f, cb / 255.0f, ca / 255.0f};
    }
    return out;
}

TEST_F(HeadlessScene, ALoadedImageIsDecodedForItsTextureOnlyAndLetGoAfter) {
    TempFolder temp;
    WriteHalves(temp / "halves.png");
    std::string error;
    auto sprite = Sprite::Load(temp / "halves.png", "halves", error);
    ASSERT_TRUE(sprite) << error;
    EXPECT_EQ(sprite->width, 8);
    EXPECT_EQ(sprite->height, 4);
    EXPECT_FALSE(sprite->holdsPixels()) << "loading reads the size alone";

    GameObject& o = engine.CreateObject("halves");
    auto& r = o.AddComponent<SpriteRenderer>();
    r.sprite = sprite;
    sprite->pixelsPerUnit = 8.0f / 4;  // 4 units wide: 384 screen pixels
    engine.Tick(1.0f / 60);
    EXPECT_FALSE(sprite->holdsPixels()) << "a headless frame that is not drawn decodes nothing";

    DrawFrame();
    EXPECT_TRUE(Near(renderer.PixelAt(kCx - 100, kCy), kRed));
    EXPECT_TRUE(Near(renderer.PixelAt(kCx + 100, kCy), kBlue));
    EXPECT_FALSE(sprite->holdsPixels()) << "the texture holds the image now";
    DrawFrame();
    EXPECT_TRUE(Near(renderer.PixelAt(kCx - 100, kCy), kRed)) << "drawn again from the texture";

    // Another renderer has no texture yet: the image is decoded again for it.
    EXPECT_TRUE(Near(DrawnElsewhere(*sprite, 10, 20), kRed));
    EXPECT_TRUE(Near(DrawnElsewhere(*sprite, 70, 20), kBlue));
    EXPECT_FALSE(sprite->holdsPixels());
}

// A frame that needs many new textures decodes their images side by side before drawing; the
// picture is the same, a damaged image among them is said once, and no image is kept after.
TEST_F(HeadlessScene, AFrameOfManyNewImagesDecodesThemTogetherAndDrawsEachRight) {
    TempFolder temp;
    WriteHalves(temp / "halves.png");
    std::string bytes;
    {
        std::ifstream in(temp / "halves.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(temp / "damaged.png", std::ios::binary) << bytes.substr(0, 40);
    std::vector<std::shared_ptr<Sprite>> sprites;
    std::string error;
    for (int i = 0; i < 6; ++i) {
        sprites.push_back(Sprite::Load(temp / "halves.png", "halves " + std::to_string(i), error));
        ASSERT_TRUE(sprites.back()) << error;
    }
    sprites.push_back(Sprite::Load(temp / "damaged.png", "damaged", error));
    ASSERT_TRUE(sprites.back()) << error;
    // Side by side along the picture's middle, 2 units wide each; the damaged one on the right.
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        GameObject& o = engine.CreateObject("sprite");
        o.transform().SetPosition({-6.0f + 2.0f * static_cast<float>(i), 0, 0});
        auto& r = o.AddComponent<SpriteRenderer>();
        sprites[i]->pixelsPerUnit = 4;
        r.sprite = sprites[i];
    }
    Log::BeginCapture();
    DrawFrame();
    DrawFrame();
    const auto lines = Log::Captured();
    Log::EndCapture();
    for (int i = 0; i < 6; ++i) {
        const int x = kCx + (-6 + 2 * i) * 96;
        EXPECT_TRUE(Near(renderer.PixelAt(x - 48, kCy), kRed)) << "sprite " << i;
        EXPECT_TRUE(Near(renderer.PixelAt(x + 48, kCy), kBlue)) << "sprite " << i;
        EXPECT_FALSE(sprites[static_cast<std::size_t>(i)]->holdsPixels()) << "sprite " << i;
    }
    EXPECT_TRUE(Near(renderer.PixelAt(kCx + 6 * 96, kCy), {0, 0, 0, 1})) << "the damaged one draws nothing";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("damaged"), std::string::npos) << lines[0];
}

TEST(SpritePixels, WhoKeepsTheImageOnceATextureHoldsIt) {
    TempFolder temp;
    WriteHalves(temp / "halves.png");
    std::string error;
    auto loaded = Sprite::Load(temp / "halves.png", "halves", error);
    auto kept = Sprite::Load(temp / "halves.png", "kept", error);
    ASSERT_TRUE(loaded && kept) << error;
    kept->keepPixels = true;
    auto solid = Sprite::Solid("plain", 6, 6, kBlue);
    SurfacePtr made(SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(made.get(), nullptr, SDL_MapRGBA(made->format, 255, 0, 0, 255));
    auto fromCode = std::make_shared<Sprite>("code", std::move(made));
    struct Case {
        const Sprite* sprite;
        Color colour;  // at the picture's left
        bool holdsAfter;
    };
    const Case cases[] = {
        {loaded.get(), kRed, false},  // decoded again from its file when needed
        {kept.get(), kRed, true},     // asked to keep them (pixel reads while the game runs)
        {solid.get(), kBlue, false},  // painted again when needed
        {fromCode.get(), kRed, true}, // nothing to make them from again
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {  // the second renderer must find the image too
            EXPECT_TRUE(Near(DrawnElsewhere(*c.sprite, 10, 20), c.colour)) << c.sprite->name << " " << round;
            EXPECT_EQ(c.sprite->holdsPixels(), c.holdsAfter) << c.sprite->name;
        }
        auto pixels = c.sprite->Pixels();
        ASSERT_TRUE(pixels) << c.sprite->name;
        EXPECT_EQ(pixels->w, c.sprite->width) << c.sprite->name;
    }
}

TEST(SpritePixels, AnImageDamagedPastItsHeaderDrawsNothingAndSaysSoOnce) {
    TempFolder temp;
    WriteHalves(temp / "halves.png");
    std::string bytes;
    {
        std::ifstream in(temp / "halves.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(temp / "damaged.png", std::ios::binary) << bytes.substr(0, 40);
    std::string error;
    auto sprite = Sprite::Load(temp / "damaged.png", "damaged", error);
    ASSERT_TRUE(sprite) << "the header is whole: " << error;
    EXPECT_EQ(sprite->width, 8);
    Log::BeginCapture();
    EXPECT_EQ(DrawnElsewhere(*sprite, 10, 20).a, 0.0f);
    EXPECT_EQ(DrawnElsewhere(*sprite, 10, 20).a, 0.0f);
    const auto lines = Log::Captured();
    Log::EndCapture();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("damaged"), std::string::npos) << lines[0];

    // Not a PNG at all, or cut inside the header: refused at load, as before.
    std::ofstream(temp / "text.png") << "just text";
    std::ofstream(temp / "cut.png", std::ios::binary) << bytes.substr(0, 12);
    for (const char* name : {"text", "cut"}) {
        error.clear();
        EXPECT_FALSE(Sprite::Load(temp / (std::string(name) + ".png"), name, error)) << name;
        EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine::testing
