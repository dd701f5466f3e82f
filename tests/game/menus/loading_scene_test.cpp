// The real loading screen: a 5 s bar, "Loading: N%", the caption for adverts, one request for
// an interstitial at half, and the target scene loaded once the bar is full.
#include "game/menus/loading_scene.h"

#include "engine/core/assets.h"
#include "game/menus/scene_numbers.h"
#include "game/menus/screen_fader.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

// Drives the loading scene in steps of a sixtieth of a second and reads the bar, caption and fader
// back from the scene's own objects. The target and the advert flag are statics, so a test sets
// them before the scene opens.
class LoadingSceneTest : public MenuTest {
  protected:
    // The target is stored first because the scene has no other way to be told it; the tick then
    // gives the bar its first step.
    void OpenLoading(int target) {
        LoadingScene::SceneNumber = target;
        Open("LoadingScene");
        engine->Tick(1.0f / 60);  // the start step
    }
    float Fill() { return Get<engine::Image>("/Canvas/Loading Bar/Fill").fillAmount; }
    LoadingScene& Screen() { return Get<LoadingScene>("/Loading"); }
};

TEST_F(LoadingSceneTest, WithoutAdsThePlainCaptionShowsAndTheBarTakesFiveSeconds) {
    OpenLoading(kMainSelectionScene);
    EXPECT_TRUE(At("/Canvas/Loading Text").activeSelf());
    EXPECT_FALSE(At("/Canvas/Ads Text").activeSelf());
    // The tick in OpenLoading already took one frame, so this ends at 2.5 s of the 5 s: a fill of
    // 0.5.
    Run(2.5f - 1.0f / 60);
    EXPECT_NEAR(Fill(), 0.5f, 1e-3f);
    EXPECT_EQ(TextOf("/Canvas/Percentage"), "Loading: 50%");
    // Now at 4.95 s, a fill of about 0.99, just short of the load.
    Run(2.45f);
    EXPECT_EQ(engine->ActiveScene().name(), "LoadingScene");
    EXPECT_FALSE(GameManager::showAds);
    // The frame after the bar is full asks for the target; it replaces the loading screen.
    ASSERT_TRUE(RunUntilScene(std::string(kSceneNames[kMainSelectionScene]), 0.2f));
    // 300 frames are the five seconds at 60 a second; the last 1 is the frame that follows the
    // full bar.
    EXPECT_EQ(engine::Time::frameCount(), 1 + 300 + 1);
}

TEST_F(LoadingSceneTest, WithAdsTheAdCaptionShowsAndTheAdvertIsDueUntilTheFirstFrameAtHalf) {
    GameManager::showAds = true;
    OpenLoading(kMainMenuScene);
    EXPECT_FALSE(At("/Canvas/Loading Text").activeSelf());
    EXPECT_TRUE(At("/Canvas/Ads Text").activeSelf());
    // -1 lies outside the bar's range, so it marks that the flag has not dropped yet.
    float fillWhenCleared = -1, fillBefore = -1;
    // A full bar takes about 300 frames; the limit of 400 ends the loop even if the flag never
    // drops.
    for (int i = 0; i < 400 && fillWhenCleared < 0; ++i) {
        // Read before the tick, so the two values bracket the very frame in which the flag drops.
        float before = Fill();
        engine->Tick(1.0f / 60);
        if (!GameManager::showAds) fillWhenCleared = Fill(), fillBefore = before;
    }
    EXPECT_LT(fillBefore, 0.5f);
    EXPECT_GE(fillWhenCleared, 0.5f);
    EXPECT_EQ(TextOf("/Canvas/Percentage"), "Loading: 50%");
    EXPECT_TRUE(RunUntilScene(std::string(kSceneNames[kMainMenuScene]), 3));
}

TEST_F(LoadingSceneTest, OneLongFrameFillsTheBarFromBelowHalfAndTheNextLoadsTheTarget) {
    // Raised so that the long ticks below count in full instead of being cut to the clock's limit.
    engine->clock().maximumDeltaTime = 10;
    GameManager::showAds = true;
    OpenLoading(kMainSelectionScene);
    engine->Tick(1.0f);
    EXPECT_TRUE(GameManager::showAds);  // 20 %: not yet
    // About 7 s in all against a 5 s bar: the fill stops at 1 rather than running to 1.4.
    engine->Tick(6.0f);
    EXPECT_EQ(Fill(), 1.0f);
    EXPECT_FALSE(GameManager::showAds);  // asked for in the frame that passed half
    // Reaching 1 and acting on it are separate frames: the flag is still down here, and the next
    // tick loads the target.
    EXPECT_FALSE(Screen().barFilled);
    EXPECT_EQ(TextOf("/Canvas/Percentage"), "Loading: 100%");
    engine::Log::BeginCapture();
    engine->Tick(1.0f / 60);
    EXPECT_TRUE(engine::Log::Saw(".....................Loading The Desired Scene....................."));
    EXPECT_EQ(engine->ActiveScene().name(), kSceneNames[kMainSelectionScene]);
}

TEST_F(LoadingSceneTest, TheBarFadesOutWhenFullAndAnUnknownTargetLeavesTheScreenAtOneHundred) {
    OpenLoading(7);
    Run(5.2f);
    EXPECT_TRUE(Screen().barFilled);
    ASSERT_NE(ScreenFader::instance.get(), nullptr);
    EXPECT_EQ(ScreenFader::instance->FadingDirection, 1);
    Run(1);
    EXPECT_EQ(engine->ActiveScene().name(), "LoadingScene");
    EXPECT_EQ(TextOf("/Canvas/Percentage"), "Loading: 100%");
}

TEST_F(LoadingSceneTest, AtAFullBarItWaitsForTheTargetsFilesAndSaysSo) {
    // The browser build's level content still downloading: the bar fills as always, then stays
    // full, unfaded, with the download's progress, until the files are there.
    engine::Assets::Arrival arrival{false, 0.42f};
    std::vector<std::string> asked;
    // Clears the check however the test ends, a failed ASSERT included. Declared after the locals
    // that the check captures by reference, it is destroyed before them, so no later call can
    // reach dead variables.
    struct Restore {
        ~Restore() { engine::Assets::SetArrivalCheck({}); }
    } restore;
    engine::Assets::SetArrivalCheck([&](const std::string& scene) {
        asked.push_back(scene);
        return arrival;
    });
    OpenLoading(kMainSelectionScene);
    Run(6);
    EXPECT_EQ(Fill(), 1.0f);
    EXPECT_FALSE(Screen().barFilled);
    EXPECT_EQ(engine->ActiveScene().name(), "LoadingScene");
    EXPECT_EQ(TextOf("/Canvas/Percentage"), "Downloading: 42%");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), kSceneNames[kMainSelectionScene]);
    ASSERT_NE(ScreenFader::instance.get(), nullptr);
    EXPECT_NE(ScreenFader::instance->FadingDirection, 1);
    // The check captured this variable by reference, so its next answer is that the files are
    // there.
    arrival = {true, 1};
    ASSERT_TRUE(RunUntilScene(std::string(kSceneNames[kMainSelectionScene]), 0.2f));
}

// Rounding down keeps 100% for a finished download: 0.999 still reads 99%. Fractions outside 0 to
// 1 are held to the ends, so -1 reads 0% and 2 reads 100%.
TEST(LoadingSceneText, DownloadingIsAWholeNumberRoundedDown) {
    struct Case {
        float fraction;
        const char* text;
    } cases[] = {{-1, "Downloading: 0%"},      {0, "Downloading: 0%"},   {0.429f, "Downloading: 42%"},
                 {0.999f, "Downloading: 99%"}, {1, "Downloading: 100%"}, {2, "Downloading: 100%"}};
    for (const Case& c : cases) EXPECT_EQ(LoadingScene::DownloadingText(c.fraction), c.text) << c.fraction;
}

// 0.125 is exact in binary, so 12.5 is a true half and must give 13, where rounding to even would
// give 12. Unlike the download text, 0.996 already reads 100%.
TEST(LoadingSceneText, PercentIsAWholeNumberRoundedHalfAwayFromZero) {
    struct Case {
        float fill;
        const char* text;
    } cases[] = {{0, "Loading: 0%"},       {0.004f, "Loading: 0%"}, {0.125f, "Loading: 13%"},
                 {0.494f, "Loading: 49%"}, {0.5f, "Loading: 50%"},  {0.996f, "Loading: 100%"},
                 {1, "Loading: 100%"}};
    for (const Case& c : cases) EXPECT_EQ(LoadingScene::PercentageText(c.fill), c.text) << c.fill;
}

TEST_F(LoadingSceneTest, LoadSceneStoresTheTargetAndOpensTheLoadingScreen) {
    Open(std::string(kSceneNames[kMainMenuScene]));
    LoadingScene::LoadScene(kLevelScene);
    EXPECT_EQ(LoadingScene::SceneNumber, kLevelScene);
    // The target is stored at once, but the change of scene takes effect only with this tick.
    engine->Tick(1.0f / 60);
    EXPECT_EQ(engine->ActiveScene().name(), "LoadingScene");
}

}  // namespace
}  // namespace game::testing
