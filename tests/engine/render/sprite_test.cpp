/*
 * Loads sprites by name from the fixture folder and checks the settings they take, the sharing of
 * loaded sprites and the reasons given for failures. The loader and content root must be set
 * before the first Load, and the cache is emptied around each test so that none sees another's
 * sprites.
 */
#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/render/register_render.h"
#include "engine/render/sprite.h"

namespace engine {
namespace {

class SpriteAssets : public ::testing::Test {
  protected:
    SpriteAssets() {
        RegisterSpriteLoader();
        Assets::SetContentRoot(BRAMBLE_TEST_DIR "/fixtures");
        Assets::ClearCache();
    }
    ~SpriteAssets() override { Assets::ClearCache(); }
};

TEST_F(SpriteAssets, LoadsByFileStemWithSpacesAndTakesItsSettings) {
    std::string error;
    auto s = Assets::Load<Sprite>("Test Tile", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->name, "Test Tile");
    EXPECT_EQ(s->width, 4);
    EXPECT_EQ(s->height, 2);
    EXPECT_EQ(s->pivot, (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(s->pixelsPerUnit, 2);
    // 4 x 2 pixels at 2 pixels per unit make 2 x 1 units.
    EXPECT_EQ(s->WorldSize(), (Vec2{2, 1}));
    // Shared once loaded.
    EXPECT_EQ(Assets::Load<Sprite>("Test Tile"), s);
}

TEST_F(SpriteAssets, BadNamesAndBadSettingsFailWithTheReason) {
    struct Case {
        const char* name;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"Missing Sprite", "cannot read"},
        {"../render/fixtures/art/Test Tile", "not a sprite name"},
        {"Bad Pivot", "pivot: expected [x, y]"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Assets::Load<Sprite>(c.name, error)) << c.name;
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine
