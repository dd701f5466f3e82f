/*
 * Checks where the game keeps its data, how a quit request is seen, and how the screen-awake
 * choice reaches SDL. Device keeps all of this in static state that outlives a test, so the tests
 * reset it before they rely on it. The path tests work in a scratch folder of their own and point
 * the environment variables into it. Those variables are restored when the test body ends, before
 * TearDown removes the folder.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/device/device.h"

namespace engine {
namespace {

/// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
  public:
    // Keeps the pointer to the name, so pass a string literal or something that lives as long. The
    // old value is copied, because the text getenv returns may change with the setenv below. A
    // null value removes the variable.
    ScopedEnv(const char* variable, const char* value) : name(variable) {
        if (const char* old = getenv(name)) previous = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional means the variable was not set before, which is different from being
        // set to "".
        if (previous) {
            setenv(name, previous->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // A copy would put the old value back a second time, at the wrong moment.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name;
    std::optional<std::string> previous;
};

class DataPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Device::ResetForTests();
        // mkdtemp writes the unique name over the X's in place, so it needs a writable string, and
        // root is taken from it only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "bramble-device-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        Device::ResetForTests();
        std::error_code ec;
        // With an error code this overload reports a failure instead of throwing, so cleanup
        // cannot fail the test.
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
};

TEST_F(DataPathTest, XdgDataHomeComesFirst) {
    ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg").c_str());
    ScopedEnv home("HOME", (root / "home").c_str());
    const auto path = Device::PersistentDataPath();
    EXPECT_EQ(path, root / "xdg" / "BrambleDash");
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(DataPathTest, HomeWhenXdgIsUnsetEmptyOrRelative) {
    ScopedEnv home("HOME", (root / "home").c_str());
    // The cast gives all three items the same type; a bare nullptr would keep the list from being
    // deduced.
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        // The path is remembered after the first question, so without this reset the later values
        // would never be looked at.
        Device::ResetForTests();
        ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
        const auto path = Device::PersistentDataPath();
        EXPECT_EQ(path, root / "home" / ".local" / "share" / "BrambleDash")
            << (xdgValue ? xdgValue : "unset");
        EXPECT_TRUE(std::filesystem::is_directory(path));
    }
}

TEST_F(DataPathTest, DataDirOptionWinsAndIsCreatedWithParents) {
    ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg").c_str());
    Device::SetPersistentDataPath(root / "custom" / "nested");
    EXPECT_EQ(Device::PersistentDataPath(), root / "custom" / "nested");
    EXPECT_TRUE(std::filesystem::is_directory(root / "custom" / "nested"));

    // An empty path takes the option back, and the environment decides again.
    Device::SetPersistentDataPath({});
    EXPECT_EQ(Device::PersistentDataPath(), root / "xdg" / "BrambleDash");
}

TEST_F(DataPathTest, AnswerStaysTheSameForTheRun) {
    ScopedEnv xdg("XDG_DATA_HOME", (root / "first").c_str());
    const auto first = Device::PersistentDataPath();
    // Destroyed before xdg, so the values are undone in reverse order and the original one is back
    // at the end.
    ScopedEnv later("XDG_DATA_HOME", (root / "second").c_str());
    EXPECT_EQ(Device::PersistentDataPath(), first);
}

TEST(Quit, RequestIsSeenByTheLoop) {
    Device::ResetForTests();
    EXPECT_FALSE(Device::QuitRequested());
    Device::RequestQuit();
    EXPECT_TRUE(Device::QuitRequested());
    Device::ResetForTests();
    EXPECT_FALSE(Device::QuitRequested());
}

TEST(ScreenAwake, ChoiceIsKeptAndAppliedOnceVideoIsUp) {
    Device::ResetForTests();
    // The next step is only meaningful while video is down, so a subsystem left open by another
    // test has to stop this one.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    Device::KeepScreenAwake(false);  // no video yet: only kept
    EXPECT_FALSE(Device::ScreenKeptAwake());

    // The dummy driver lets video start on a machine without a display.
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());  // SDL's own default on start
    // The two settings are opposites: not keeping the screen awake means the screen saver is
    // enabled. The earlier choice has no effect on SDL until this call; once video is up,
    // KeepScreenAwake applies it directly.
    Device::ApplyScreenAwake();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());

    Device::KeepScreenAwake(true);
    EXPECT_TRUE(Device::ScreenKeptAwake());
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    Device::KeepScreenAwake(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Device::ResetForTests();
}

}  // namespace
}  // namespace engine
