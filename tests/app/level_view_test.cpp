// What the player sees of each level while its scripted best run plays it, frame by frame: the
// view stays inside the map (never past its right edge, where the ground stops), and the whole
// character stays on screen and clear of the HUD's panels, stars and pots, held jumps and
// launches included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/fx/sprite_mesh_part.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/level/character_controller_script.h"
#include "game/level/completion_pop_up.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::Rect;

// Each level is played once through app::Run with its recorded input, and after every frame three
// boxes are compared in world units: the camera's view, the union of the character's drawn parts,
// and each HUD element mapped from canvas pixels. Frames that break a rule are tallied in a Worst,
// which also keeps a description of the first one, and most of the verdicts come after the run, so
// one bad frame does not cut the replay short. The loop ends at the results popup or when Frame()
// returns false.
constexpr float kCanvasW = 1700, kCanvasH = 960;
// Slack for float rounding of positions.
constexpr float kEps = 1e-3f;

// The comparisons are strict, so boxes that only share an edge do not overlap: spans 0 to 10 and
// 10 to 20 fail on 10 < 10.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Each side gets kEps of slack, so a box 0.0005 past an edge still counts as inside, while one
// 0.002 past it does not.
bool Inside(const Rect& in, const Rect& out) {
    return in.x >= out.x - kEps && in.y >= out.y - kEps && in.x + in.w <= out.x + out.w + kEps &&
           in.y + in.h <= out.y + out.h + kEps;
}

// Gives the two corners rather than a corner and a size, so a failure message can be compared edge
// by edge.
std::string Show(const Rect& r) {
    std::ostringstream s;
    s << "[" << r.x << ", " << r.y << " .. " << r.x + r.w << ", " << r.y + r.h << "]";
    return s.str();
}

// The union of the drawn boxes of the character's visible body parts.
bool CharacterBox(engine::GameObject& character, Rect& out) {
    bool any = false;
    // The limits start inside out, so the first part found replaces all four. If none is found,
    // `out` stays inside out, and only the return value tells the caller so.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    std::vector<engine::Transform*> stack{&character.transform()};
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        // Children are pushed further down, so skipping an inactive object here drops everything
        // beneath it too.
        if (!t->gameObject().activeSelf()) continue;
        // A part that draws nothing (disabled, without a sprite, or fully transparent) would widen
        // the box for no visible reason. Its children are still walked.
        if (auto* part = t->gameObject().GetComponent<engine::SpriteMeshPart>();
            part && part->enabled() && part->sprite && part->color.a > 0) {
            Rect b = part->Bounds();
            x0 = std::min(x0, b.x), y0 = std::min(y0, b.y);
            x1 = std::max(x1, b.x + b.w), y1 = std::max(y1, b.y + b.h);
            any = true;
        }
        for (auto* child : t->Children()) stack.push_back(child);
    }
    out = {x0, y0, x1 - x0, y1 - y0};
    return any;
}

// The HUD elements that are always up during a run (and the power-up picture while it is).
const char* const kHud[] = {"/HUD/Score Panel",
                            "/HUD/Coins Panel",
                            "/HUD/Star Panel/Star 1",
                            "/HUD/Star Panel/Star 2",
                            "/HUD/Star Panel/Star 3",
                            "/HUD/Star Panel/Yellow Honey Pot",
                            "/HUD/Star Panel/Blue Honey Pot",
                            "/HUD/Star Panel/Red Honey Pot",
                            "/HUD/Level Text",
                            "/HUD/Settings Button",
                            "/HUD/Power Up Image"};

// Gathered over a whole run. `first` is shared by the three kinds of trouble, so the text printed
// with one failed count may describe another kind that came earlier.
struct Worst {
    float pastRightEdge = 0;  // how far the view ran past the map's right edge
    int framesCharacterOutOfView = 0;
    int framesCharacterUnderHud = 0;
    std::string first;  // the first frame that went wrong, said
};

class LevelViewTest : public ::testing::TestWithParam<const char*> {
  protected:
    // GoogleTest builds a new fixture for each level, so the data folder and the report are not
    // shared between levels.
    TempFolder temp{"bramble-view"};
};

TEST_P(LevelViewTest, TheViewStaysInTheMapAndTheCharacterInViewAndClearOfTheHudEveryFrame) {
    const std::string level = GetParam();
    // The level name is split at its dash: "2-10" gives stage 2 and number 10, and so the map
    // stage2-level10.json.
    const int stage = std::stoi(level.substr(0, level.find('-')));
    const int number = std::stoi(level.substr(level.find('-') + 1));
    const fs::path source = BRAMBLE_SOURCE_DIR;
    nlohmann::json map =
        nlohmann::json::parse(std::ifstream(source / ("content/maps/stage" + std::to_string(stage) +
                                                      "-level" + std::to_string(number) + ".json")));
    // Tiles times pixels per tile, at 100 pixels to a world unit: 200 tiles of 64 pixels would
    // make a map 128 units wide.
    const float mapWidth = map["width"].get<float>() * map["tilewidth"].get<float>() / 100;

    app::Options o;
    o.headless = true;
    o.level = level;
    o.seed = 1;
    o.input = (source / ("tests/fixtures/inputs/" + level + "-finish.json")).string();
    o.dataDir = (temp.folder / "D").string();
    o.contentDir = (source / "content").string();
    o.report = (temp.folder / "r.json").string();
    app::Run run(o);
    ASSERT_EQ(run.Start(), 0);

    Worst worst;
    int frames = 0, checked = 0;
    while (run.Frame()) {
        ++frames;
        engine::Engine& e = run.engine();
        engine::Camera* cam = engine::Camera::main();
        auto* controller = game::CharacterControllerScript::Find();
        // Checked before either pointer is used; a failure here leaves the test at once, without
        // the totals below.
        ASSERT_TRUE(cam && controller);
        engine::GameObject* character = controller->currentCharacter.get();
        Rect box;
        // `box` means something only when CharacterBox returns true. Frames without a drawn
        // character are skipped and do not add to `checked`.
        if (!character || !CharacterBox(*character, box)) continue;
        // The whole run is checked: from the first frame to the results popup.
        if (controller->completionPopUp && controller->completionPopUp->gameObject().activeInHierarchy())
            break;
        ++checked;
        const Rect view = cam->ViewBounds();
        // Keeps only the first complaint of the run. It captures this frame's view and box by
        // reference, so it must not outlive the loop body.
        auto say = [&](const std::string& what) {
            if (worst.first.empty())
                worst.first = "frame " + std::to_string(frames) + ": " + what + "; view " + Show(view) +
                              ", character " + Show(box);
        };
        // With a map 128 wide, a view at 110 that is 18.5 wide runs 0.5 past the edge. A view
        // short of the edge gives a negative number, and the maximum stays at 0.
        worst.pastRightEdge = std::max(worst.pastRightEdge, view.x + view.w - mapWidth);
        if (view.x + view.w > mapWidth + kEps) say("the view passes the map's right edge");
        EXPECT_GE(view.x, -kEps) << "frame " << frames << ": the view passes the map's left edge";
        if (!Inside(box, view)) {
            ++worst.framesCharacterOutOfView;
            say("the character leaves the view");
        }
        // Canvas pixels (bottom-left origin) to the world: the canvas covers the view.
        for (const char* path : kHud) {
            engine::GameObject* hud = e.ActiveScene().FindPath(path);
            // A renamed or removed HUD element fails here instead of silently going unchecked.
            ASSERT_NE(hud, nullptr) << path;
            if (!hud->activeInHierarchy()) continue;
            Rect c = hud->GetComponent<engine::RectTransform>()->Layout().CanvasBounds();
            // Scales canvas pixels by the view's size and shifts them by its corner: in a view 17
            // units wide, canvas x 850 lies 8.5 units from the view's left edge.
            Rect w{view.x + c.x / kCanvasW * view.w, view.y + c.y / kCanvasH * view.h,
                   c.w / kCanvasW * view.w, c.h / kCanvasH * view.h};
            if (Overlap(box, w)) {
                ++worst.framesCharacterUnderHud;
                say(std::string("the character is under ") + path + " " + Show(w));
                // One overlap is enough, so a frame counts once even when the character is under
                // two elements.
                break;
            }
        }
    }
    run.Finish();
    EXPECT_EQ(run.exitCode(), 0);
    nlohmann::json report = nlohmann::json::parse(std::ifstream(o.report));
    EXPECT_EQ(report["sections"]["level"]["outcome"], "finished") << "the run still finishes";
    // Without this floor, a run in which the character was never drawn would pass, since the
    // counts below would all still be 0.
    EXPECT_GT(checked, 600) << "frames checked of " << frames;
    EXPECT_LE(worst.pastRightEdge, kEps) << worst.first;
    EXPECT_EQ(worst.framesCharacterOutOfView, 0) << worst.first;
    EXPECT_EQ(worst.framesCharacterUnderHud, 0) << worst.first;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelViewTest,
                         ::testing::Values("1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "1-7", "1-8", "1-9",
                                           "1-10", "2-1", "2-2", "2-3", "2-4", "2-5", "2-6", "2-7", "2-8",
                                           "2-9", "2-10"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so "1-10" becomes Level1_10.
                             std::string name = std::string("Level") + p.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
