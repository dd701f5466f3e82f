// Names, totals and required levels fit where the screens put them: inside their cards, rows
// and panels, on one line, clear of the pictures beside them, with the longest values they take.
#include <string>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/menus/scene_numbers.h"
#include "game/menus/store_script.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

using engine::Rect;

Rect Inset(Rect r, float by) {
    return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by};
}
bool Inside(const Rect& in, const Rect& out) {
    return in.x >= out.x && in.y >= out.y && in.x + in.w <= out.x + out.w && in.y + in.h <= out.y + out.h;
}
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
std::string Show(const Rect& r) {
    return "[" + std::to_string(r.x) + ", " + std::to_string(r.y) + " .. " + std::to_string(r.x + r.w) +
           ", " + std::to_string(r.y + r.h) + "]";
}

class TextFitTest : public MenuTest {
  protected:
    Rect Box(const std::string& path) { return Get<engine::RectTransform>(path).Layout().CanvasBounds(); }
    Rect Letters(const std::string& path) {
        return Get<engine::Text>(path).DrawnBounds(Get<engine::RectTransform>(path).Layout());
    }
    /// The letters of `path` lie inside `frame` and on one line of its font size.
    void ExpectFits(const std::string& path, const Rect& frame) {
        const Rect t = Letters(path);
        EXPECT_GT(t.w, 0) << path;
        EXPECT_TRUE(Inside(t, frame))
            << path << " \"" << TextOf(path) << "\" at " << Show(t) << " leaves " << Show(frame);
        EXPECT_LT(t.h, 1.6f * static_cast<float>(Get<engine::Text>(path).fontSize))
            << path << " \"" << TextOf(path) << "\" takes more than one line";
    }
};

TEST_F(TextFitTest, EachStageCardsNameAndStarCountStayOnTheCardApart) {
    Open(std::string(kSceneNames[kMainSelectionScene]));
    engine->Tick(1.0f / 60);
    for (const char* stage : {"Hills", "Honey Cave"}) {
        SCOPED_TRACE(stage);
        const std::string card = std::string("/Stage Canvas/Stages/") + stage;
        const std::string band = card + "/Star Band";
        Get<engine::Text>(band + "/Stars").text = "30/30";  // the most a stage shows
        // Inside the card's frame across; the line's height within the card.
        const Rect c = Box(card), inner = Inset(c, 14);
        ExpectFits(band + "/Name", {inner.x, c.y, inner.w, c.h});
        ExpectFits(band + "/Stars", {inner.x, c.y, inner.w, c.h});
        EXPECT_FALSE(Overlap(Letters(band + "/Name"), Box(band + "/Star Icon")));
        EXPECT_FALSE(Overlap(Letters(band + "/Stars"), Box(band + "/Star Icon")));
    }
}

class StoreTextFitTest : public TextFitTest {
  protected:
    static constexpr const char* kBoard = "/Menu Canvas/Store/Board";
    void OpenStore(int coins) {
        engine::Prefs::SetInt("TotalCoins", coins);
        engine::Prefs::SetInt("ExperienceLevel", 30);
        Open(std::string(kSceneNames[kMainMenuScene]));
        At("/Menu Canvas/Store").SetActive(true);
        engine->Tick(1.0f / 60);
        Get<StoreScript>("/Menu Canvas/Store").SetStoreObject();
    }
};

TEST_F(StoreTextFitTest, ANineDigitCoinTotalStaysOnOneLineInItsPanel) {
    for (int coins : {0, 12345, 123456789, 2147483647}) {
        SCOPED_TRACE(coins);
        OpenStore(coins);
        const std::string value = std::string(kBoard) + "/Coin Panel/Value";
        EXPECT_EQ(TextOf(value), std::to_string(coins));
        Rect panel = Box(std::string(kBoard) + "/Coin Panel");
        Rect icon = Box(std::string(kBoard) + "/Coin Panel/Icon");
        // Right of the coin icon, inside the panel's frame.
        ExpectFits(value,
                   {icon.x + icon.w, panel.y + 6, panel.x + panel.w - 10 - (icon.x + icon.w), panel.h - 12});
    }
}

TEST_F(StoreTextFitTest, NamesSitInsideTheirCardsAndRowsAndRequiredLevelsBelowTheStarMarks) {
    OpenStore(500);
    const std::string characters = std::string(kBoard) + "/Characters List/Viewport/Content";
    for (const char* who : {"Bramble", "Honeybee", "Fox", "Frog"}) {
        SCOPED_TRACE(who);
        const std::string entry = characters + "/" + who;
        ExpectFits(entry + "/Parts/Name", Inset(Box(entry + "/Card"), 28));  // the card's frame and a gap
    }
    const std::string items = std::string(kBoard) + "/Items List/Viewport/Content";
    for (const char* family : {"Magnet", "Big Potion", "Fireball", "Lucky Blast"}) {
        SCOPED_TRACE(family);
        const std::string entry = items + "/" + family;
        const Rect row = Inset(Box(entry + "/Row"), 26);  // the row's frame and a gap
        ExpectFits(entry + "/Parts/Name", row);
        for (int level = 0; level < 4; ++level) {
            const std::string slot = entry + "/Parts/Level Row/" + family + " Level " + std::to_string(level);
            SCOPED_TRACE(level);
            const Rect digits = Letters(slot + "/Requires");
            EXPECT_GT(digits.w, 0);
            // The slot's picture carries its level's star marks along its bottom edge.
            EXPECT_FALSE(Overlap(digits, Box(slot)))
                << "digits " << Show(digits) << ", slot " << Show(Box(slot));
            EXPECT_TRUE(Inside(digits, Inset(Box(entry + "/Row"), 8))) << "digits " << Show(digits);
            EXPECT_FALSE(Overlap(digits, Box(slot + "/Requires/XP")));
        }
    }
}

}  // namespace
}  // namespace game::testing
