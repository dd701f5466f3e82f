// The large coins of the game's own maps, made from the game's own template, bob in place: on
// screen every frame, never sent off to the template's unset height.
#include <algorithm>
#include <vector>

#include "engine/core/transform.h"
#include "engine/fx/virtual_camera.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/level/large_coin_script.h"
#include "menu_fixture.h"

namespace game::testing {
namespace {

class LargeCoinContentTest : public MenuTest {};

void TaggedUnder(engine::Transform& t, std::string_view tag, std::vector<engine::GameObject*>& out) {
    if (t.gameObject().CompareTag(tag)) out.push_back(&t.gameObject());
    for (auto* child : t.Children()) TaggedUnder(*child, tag, out);
}

TEST_F(LargeCoinContentTest, EachLevelsLargeCoinBobsInViewEveryFrame) {
    struct Case {
        int level;  // stage 1, counted from 1
        const char* map;
    };
    // The levels whose maps place a large coin.
    const Case cases[] = {
        {1, "/Level Maps/Stage1 Level1"}, {2, "/Level Maps/Stage1 Level2"}, {4, "/Level Maps/Stage1 Level4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        engine::Prefs::SetInt("ShowTutorial", 1);
        GameManager::selectedStage = 0;
        GameManager::selectedLevel = c.level - 1;
        Open("4. Vizar Ezev Level Scene");
        engine->Tick(1.0f / 60);
        std::vector<engine::GameObject*> coins;
        TaggedUnder(At(c.map).transform(), "largeCoin", coins);
        ASSERT_EQ(coins.size(), 1u);
        engine::GameObject& coin = *coins[0];
        ASSERT_NE(coin.GetComponent<LargeCoinScript>(), nullptr);
        // The view held over the coin, as when the character comes by.
        Get<engine::VirtualCamera>("/CM vcam").SetEnabled(false);
        engine::Camera* cam = engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        const engine::Vec3 placed = coin.transform().Position();
        cam->transform().SetPosition({placed.x, 7, -10});
        float lo = placed.y, hi = placed.y;
        for (int frame = 0; frame < 180; ++frame) {  // three seconds, every frame
            engine->Tick(1.0f / 60);
            const float y = coin.transform().Position().y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
            ASSERT_GE(y, placed.y - 1e-4f) << "frame " << frame;
            ASSERT_LE(y, placed.y + 0.5f) << "frame " << frame;
            engine::Rect b = coin.GetComponent<engine::SpriteRenderer>()->Bounds();
            engine::Rect view = cam->ViewBounds();
            ASSERT_TRUE(b.x >= view.x && b.y >= view.y && b.x + b.w <= view.x + view.w &&
                        b.y + b.h <= view.y + view.h)
                << "frame " << frame << ": off the screen at y " << y;
        }
        EXPECT_GT(hi - lo, 0.1f) << "it bobs";
    }
}

}  // namespace
}  // namespace game::testing
