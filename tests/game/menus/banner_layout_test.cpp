// The banner advert keeps its place along the top of the screen: the screens it shows over (the
// loading screen and both selection screens) lay their titles, buttons and texts out around it.
#include <string>
#include <vector>

#include "engine/content/content_loader.h"
#include "engine/core/assets.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/menus/scene_numbers.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

class BannerLayoutTest : public MenuTest {
  protected:
    /// Where the ad network draws the banner: the strip of its own creative, in canvas pixels.
    engine::Rect BannerRect() {
        std::string error;
        auto t = engine::Assets::Load<engine::Template>("Ad Banner", error);
        EXPECT_TRUE(t) << error;
        if (!t) return {};
        engine::GameObject* root = engine->Instantiate(*t, {0, 0, 0});
        engine::Transform* strip = root->transform().Find("Strip");
        EXPECT_NE(strip, nullptr);
        engine::Rect r = strip->gameObject().GetComponent<engine::RectTransform>()->Layout().CanvasBounds();
        engine->Destroy(root);
        return r;
    }
};

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every shown title, text, button and picture of the scene's canvases, besides full-screen
// backgrounds, with the path that names it.
void Elements(engine::Transform& t, const std::string& path,
              std::vector<std::pair<std::string, engine::Rect>>& out) {
    engine::GameObject& o = t.gameObject();
    if (!o.activeSelf()) return;
    const std::string here = path + "/" + o.name;
    if (const auto* rect = o.GetComponent<engine::RectTransform>()) {
        const bool shown = o.GetComponent<engine::Text>() || o.GetComponent<engine::Button>() ||
                           o.GetComponent<engine::Image>();
        engine::Rect r = rect->Layout().CanvasBounds();
        if (shown && r.w * r.h < 1700 * 960 / 2) out.push_back({here, r});
    }
    for (auto* child : t.Children()) Elements(*child, here, out);
}

TEST_F(BannerLayoutTest, TheBannerCoversNoTitleButtonOrTextOfTheScreensItShowsOver) {
    const std::string_view scenes[] = {kSceneNames[kMainSelectionScene], kSceneNames[kLevelSelectionScene],
                                       kLoadingSceneName};
    for (std::string_view scene : scenes) {
        const std::string name(scene);
        SCOPED_TRACE(name);
        Open(name);
        engine->Tick(1.0f / 60);
        const engine::Rect banner = BannerRect();
        ASSERT_GT(banner.w * banner.h, 0);
        std::vector<std::pair<std::string, engine::Rect>> shown;
        for (engine::GameObject* root : engine->ActiveScene().Roots())
            if (root->GetComponent<engine::Canvas>()) Elements(root->transform(), "", shown);
        EXPECT_GT(shown.size(), 3u);
        for (const auto& [path, r] : shown)
            EXPECT_FALSE(Overlap(r, banner)) << path << " at " << r.x << ", " << r.y << " (" << r.w << " x "
                                             << r.h << ") lies under the banner";
    }
}

}  // namespace
}  // namespace game::testing
