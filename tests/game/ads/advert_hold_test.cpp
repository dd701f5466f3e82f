// A full-screen advert holds the game on the real scenes: the loading screen's bar and its next
// scene, and a run with its timer, its distance and the keys, until the advert is closed.
#include "engine/core/run_report.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/menus/loading_scene.h"
#include "game/menus/scene_numbers.h"
#include "tests/game/ads/ads_scene_fixture.h"

namespace game::testing {
namespace {

class AdvertHoldTest : public AdsSceneTest {
  public:
    /// Starts the ad service on the open scene and waits for its first adverts.
    void StartAds() {
        MobAdsNetwork::instance->InitializeAds();
        GameManager::mobAdsInitialized = true;
        Run(1.0f);
        ASSERT_TRUE(MobAdsNetwork::interstitial && MobAdsNetwork::interstitial->IsLoaded());
    }
    float Fill() { return Get<engine::Image>("/Canvas/Loading Bar/Fill").fillAmount; }
    static float Distance() { return engine::RunReport::Section("level").value("distance", 0.0f); }
    static float LevelTime() { return engine::RunReport::Section("level").value("currentTime", 0.0f); }
    /// Presses and lets go of `key` over two frames.
    void Press(engine::KeyCode key) {
        input->InjectKeyDown(key);
        engine->Tick(1.0f / 60);
        input->InjectKeyUp(key);
        engine->Tick(1.0f / 60);
    }
};

TEST_F(AdvertHoldTest, TheLoadingBarAndTheNextSceneWaitBehindTheInterstitial) {
    Open("2. Main Selection Scene");
    StartAds();
    GameManager::showAds = true;
    LoadingScene::SceneNumber = 2;
    Open("LoadingScene");
    Run(2.6f);  // half the bar: the interstitial is up
    ASSERT_EQ(network->fullScreenAd(), MobAdsNetwork::interstitial.get());
    const float fill = Fill();
    EXPECT_NEAR(fill, 0.5f, 0.01f);
    Run(20);  // the player looks at the advert for a while
    EXPECT_EQ(Fill(), fill);
    EXPECT_EQ(TextOf("/Canvas/Percentage"), LoadingScene::PercentageText(fill));
    EXPECT_EQ(engine->ActiveScene().name(), kLoadingSceneName);
    EXPECT_FALSE(engine::Log::Saw(".....................Loading The Desired Scene....................."));

    // Closed: the bar goes on from where it stood and the level selection opens 2.5 s later.
    network->CloseFullScreen();
    Run(2.0f);
    EXPECT_GT(Fill(), fill);
    EXPECT_EQ(engine->ActiveScene().name(), kLoadingSceneName);
    EXPECT_TRUE(RunUntilScene("3. Vizar Ezev Level Scene Selection Scene", 3));
}

TEST_F(AdvertHoldTest, ARunBehindAnAdvertStandsStillAndTheKeysWaitUntilItCloses) {
    engine::Prefs::SetInt("ShowTutorial", 1);
    Open("4. Vizar Ezev Level Scene");
    StartAds();
    Run(2.0f);  // the run is under way
    auto& controller = Get<CharacterControllerScript>("/Main Camera");
    auto* character = controller.currentCharacter.get();
    ASSERT_NE(character, nullptr);
    auto* runner = character->GetComponent<CharacterScript>();
    ASSERT_TRUE(runner->gameStart);
    ASSERT_GT(Distance(), 1.0f);

    MobAdsNetwork::instance->ShowInterstitial();
    ASSERT_NE(network->fullScreenAd(), nullptr);
    engine->Tick(1.0f / 60);
    const float distance = Distance(), timeLeft = LevelTime();
    const engine::Vec3 at = character->transform().Position();
    auto jumps = [] {
        const nlohmann::json& level = engine::RunReport::Section("level");
        return level.contains("jumps") ? level["jumps"].get<int>() : 0;
    };
    const int jumpsBefore = jumps();
    // The jump keys of a keyboard and a gamepad.
    Press(engine::KeyCode::Space);
    Press(engine::KeyCode::UpArrow);
    Press(engine::KeyCode::JoystickButton0);
    Run(10);
    EXPECT_EQ(Distance(), distance);
    EXPECT_EQ(LevelTime(), timeLeft);
    EXPECT_EQ(character->transform().Position().x, at.x);
    EXPECT_EQ(character->transform().Position().y, at.y);
    EXPECT_FALSE(runner->jump);
    EXPECT_FALSE(runner->isJumping);

    // Closed: none of those presses makes a jump, a key pressed now jumps as ever, and the run
    // goes on from where it stood.
    network->CloseFullScreen();
    engine->Tick(1.0f / 60);
    EXPECT_EQ(jumps(), jumpsBefore);
    EXPECT_FALSE(runner->jump);
    Press(engine::KeyCode::Space);
    Run(0.2f);
    EXPECT_EQ(jumps(), jumpsBefore + 1);
    Run(0.3f);
    EXPECT_GT(Distance(), distance + 1.0f);
    EXPECT_LT(LevelTime(), timeLeft);
}

}  // namespace
}  // namespace game::testing
