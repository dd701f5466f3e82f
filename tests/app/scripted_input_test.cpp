// Scripted input keyed by time instead of frame: a run in a window gets its taps at the same
// moments of the run however fast it draws.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/scripted_input.h"
#include "engine/input/input_system.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

class ScriptedInputTest : public ::testing::Test {
  protected:
    // Loads `json` as a script file; false with `error` set when it is refused.
    bool Load(const std::string& json) {
        auto file = folder / "script.json";
        std::ofstream(file) << json;
        return script.Load(file.string(), error);
    }
    TempFolder folder{"bramble-script"};
    ScriptedInput script;
    std::string error;
    engine::InputSystem input{true};
};

TEST_F(ScriptedInputTest, TimedEventsComeInTheFirstFrameThatStartsAtOrAfterTheirTime) {
    ASSERT_TRUE(Load(R"([{"time": 1.0, "event": "pointerUp"},
                         {"time": 0.1, "event": "pointerDown", "x": 10, "y": 20},
                         {"time": 0.25, "event": "pointerUp"},
                         {"time": 0.25, "event": "pointerDown"}])"))
        << error;
    // Frames of uneven length, as a window that cannot keep up draws them; the frame numbers
    // do not matter.
    struct Step {
        double seconds;
        size_t remaining;
    };
    const Step steps[] = {{0, 4}, {0.05, 4}, {0.12, 3}, {0.2, 3}, {0.3, 1}, {0.99, 1}, {1.5, 0}};
    long long frame = 0;
    for (const Step& s : steps) {
        script.Feed(frame++ * 100, s.seconds, input);
        EXPECT_EQ(script.Remaining(), s.remaining) << "at " << s.seconds << " s";
    }
    // Headless, a time is the frame it names at 60 frames a second.
    ASSERT_TRUE(Load(R"([{"time": 1.5, "event": "pointerDown"}])")) << error;
    script.Feed(89, 89 / 60.0, input);
    EXPECT_EQ(script.Remaining(), 1u);
    script.Feed(90, 90 / 60.0, input);
    EXPECT_EQ(script.Remaining(), 0u);
}

TEST_F(ScriptedInputTest, AFileKeepsToFramesOrToTimes) {
    struct Case {
        const char* json;
        const char* mustSay;
    };
    const Case cases[] = {
        {R"([{"frame": 3, "event": "pointerDown"}, {"time": 0.5, "event": "pointerUp"}])", "or every event a"},
        {R"([{"time": 0.5, "event": "pointerDown"}, {"frame": 3, "event": "pointerUp"}])", "or every event a"},
        {R"([{"time": -1, "event": "pointerDown"}])", "\"time\" must be seconds"},
        {R"([{"time": "soon", "event": "pointerDown"}])", "\"time\" must be seconds"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(c.json)) << c.json;
        EXPECT_NE(error.find(c.mustSay), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace app
