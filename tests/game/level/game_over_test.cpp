// A failed run: the game-over popup with the slowed music, its experience on the popup's bar or
// on the separate bar, its buttons, and the unlock announcement's way to the store and back.
#include "end_of_run_fixture.h"

namespace game::testing {
namespace {

// Follows a failed run from the game-over popup until its buttons can be used, checking the
// preferences, the music and the static game state on the way. Fail ends the run and opens the
// game-over sequence; if the gain would fill the bar, a separate bar appears first and the popup
// comes later. An unlock stops this sequence at its announcement, from which the store opens
// behind a loading panel, and StoreClosed lets the sequence go on to the buttons.
class GameOverTest : public EndOfRunTest {
  protected:
    // `percent` is the share of a bar that a whole run earns: with 30, x 10 gives 0.3 and x 1
    // gives 0.03.
    void Fail(float xp, float cameraX, int percent = 30) {
        EndRun(300, 9, xp, cameraX, percent);
        controller->ShowGameOverPopUp();
    }
    bool Ready() { return gameOver->ButtonsInteractable(); }
};

TEST_F(GameOverTest, TheExperiencePredictionPicksThePopupsBarOrTheSeparateOne) {
    // 0.4 + 0.6 lands exactly on a full bar and already counts as a level-up, leaving 0; the sums
    // 0.9 and 0.6 stay below it.
    struct Case {
        float xp, gain;
        bool levelsUp;
    };
    // A whole run is worth 60 % of a bar here: 0.5 at x 8.33, 0.6 at the finish.
    const Case cases[] = {{0.4f, 0.5f, false}, {0.4f, 0.6f, true}, {0.4f, 0.2f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.xp) + " + " + std::to_string(c.gain));
        Rebuild();
        engine::Prefs::SetInt("TotalCoins", 100);
        music->pitch = 1;
        // Turns the wanted gain back into a camera position: 0.2 / 0.6 * 10 = 3.33.
        Fail(c.xp, c.gain / 0.6f * 10, 60);
        // 100 stored + 9 from the run, paid out before a single frame has passed.
        EXPECT_EQ(engine::Prefs::GetInt("TotalCoins"), 109);
        EXPECT_FLOAT_EQ(music->pitch, 0.5f);
        Run(0.4f);  // the level is covered
        EXPECT_NEAR(bg->GetComponent<engine::Image>()->color.a, 1, 1e-3);
        // The choice is made before the fill ends: on a level-up the popup is still hidden here,
        // and is up by the time its buttons work.
        EXPECT_EQ(gameOver->gameObject().activeSelf(), !c.levelsUp);
        EXPECT_EQ(separateBar->gameObject().activeSelf(), c.levelsUp);
        EXPECT_EQ(controller->hasLeveledUp, c.levelsUp);
        ASSERT_TRUE(RunUntil([&] { return Ready(); }));
        EXPECT_TRUE(gameOver->gameObject().activeSelf());
        EXPECT_EQ(gameOver->coinsText->text, "9");
        EXPECT_EQ(gameOver->totalText->text, "109");
        EXPECT_EQ(gameOver->experienceBar->levelText->text, c.levelsUp ? "1" : "0");
        const float after = c.levelsUp ? c.xp + c.gain - 1 : c.xp + c.gain;
        EXPECT_NEAR(gameOver->experienceBar->Fill(), after, 1e-4);
        EXPECT_NEAR(engine::Prefs::GetFloat("Experience"), after, 1e-4);
        EXPECT_FLOAT_EQ(music->pitch, 0.5f);  // slowed until a button is pressed
    }
}

TEST_F(GameOverTest, AGameOverButtonSavesTheFailedRunOnceAndRestoresTheMusic) {
    FileSaveAndLoad::myStageData.assign(2, MyStageData{});
    FileSaveAndLoad::myStageData[0].numberOfStarsObtainedInEachLevel[0] = 2;
    // Better than the stored 2, yet a failed run must not raise the saved stars; the honey pot
    // found in it is saved all the same.
    GameManager::starsObtainedInLevel = 3;
    GameManager::redHoneyPotFoundInLevel = true;
    Fail(0, 1);
    ASSERT_TRUE(RunUntil([&] { return Ready(); }));
    engine::Button& replay = *gameOver->buttons[0];
    // Registered first, so the second Click comes when the buttons are already deactivated.
    replay.AddListener([&] { controller->DeactivateButtons(); });
    replay.AddListener([&] { controller->ReplayPressed(); });
    replay.Click();
    replay.Click();
    EXPECT_FALSE(Ready());
    EXPECT_FLOAT_EQ(music->pitch, 1);
    EXPECT_TRUE(GameManager::replayButtonPressed);
    EXPECT_EQ(GameManager::starsObtainedInLevel, 0);
    EXPECT_EQ(FileSaveAndLoad::myStageData[0].numberOfStarsObtainedInEachLevel[0], 2);  // kept
    EXPECT_TRUE(FileSaveAndLoad::myStageData[0].isRedHoneyPotsFoundInEachLevel[0]);
    EXPECT_TRUE(std::filesystem::exists(data / "BrambleDashSaveData.dat"));
}

TEST_F(GameOverTest, TheStoreOpensBehindTheLoadingPanelWithOrWithoutNetworkAndItsBackButtonResumes) {
    struct Case {
        engine::NetworkReachability network;
        bool advert;
    };
    const Case cases[] = {{engine::NetworkReachability::NotReachable, false},
                          {engine::NetworkReachability::ReachableViaLocalAreaNetwork, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advert);
        // Also clears the preferences, so that each case starts below level 1 and reaches the
        // unlock anew.
        Rebuild();
        engine::Device::SetReachabilityOverride(c.network);
        engine::GameObject& storePanel = Ui("Store", *hud);
        storePanel.SetActive(false);
        controller->store = storePanel.SelfRef();
        controller->characterArray.characterData = {{announcements[0]->SelfRef(), {{1}}}};
        // 0.9 + 0.3 passes a full bar; level 1 unlocks the character, whose announcement brings
        // the store button.
        Fail(0.9f, 10);
        ASSERT_TRUE(RunUntil([&] { return storeButton->activeSelf(); }));
        controller->StoreButtonPressed();
        EXPECT_FALSE(storeButton->GetComponent<engine::Button>()->interactable);
        EXPECT_EQ(GameManager::showAds, c.advert);
        ASSERT_TRUE(RunUntil([&] { return loadingPanel->activeSelf(); }, 2));
        EXPECT_EQ(loadingAdText->activeSelf(), c.advert);
        EXPECT_EQ(loadingText->activeSelf(), !c.advert);
        // The bar fills in about 200 steps; the advert's turn is taken half-way.
        ASSERT_TRUE(RunUntil([&] { return loadingBar->fillAmount >= 0.6f; }, 5));
        // 0.6 is past the half-way mark, so a flag raised by the button press must be down again.
        EXPECT_FALSE(GameManager::showAds);
        ASSERT_TRUE(RunUntil([&] { return storePanel.activeSelf(); }, 6));
        EXPECT_FALSE(loadingPanel->activeSelf());
        EXPECT_FLOAT_EQ(loadingBar->fillAmount, 1);
        EXPECT_TRUE(GameManager::isBannerHide);
        EXPECT_FALSE(Ready());
        // Back from the store: the announcement closes and the game-over buttons come.
        controller->StoreClosed();
        EXPECT_FALSE(storePanel.activeSelf());
        ASSERT_TRUE(RunUntil([&] { return Ready(); }));
        EXPECT_FLOAT_EQ(Scale(announcements[0]), 0);
        EXPECT_FLOAT_EQ(loadingBar->fillAmount, 0);
    }
}

TEST_F(GameOverTest, TheStoresLoadingBarReachesHalfInOneHundredStepsAndFillsInTwoHundred) {
    // Without a network showAds stays false, and the first loop below would have nothing to wait
    // for.
    engine::Device::SetReachabilityOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    controller->characterArray.characterData = {{announcements[0]->SelfRef(), {{1}}}};
    Fail(0.9f, 10);
    ASSERT_TRUE(RunUntil([&] { return storeButton->activeSelf(); }));
    controller->StoreButtonPressed();
    ASSERT_TRUE(GameManager::showAds);
    ASSERT_TRUE(RunUntil([&] { return loadingPanel->activeSelf(); }, 2));
    EXPECT_NEAR(loadingBar->fillAmount, 0.005f, 1e-6f);  // the first step, from 0
    // One step of the bar per frame: each frame is longer than the bar's wait of 0.01 s.
    int steps = 1;
    // The limit of 400 ends the loop if the bar stalls, so the step count fails the test instead
    // of hanging it.
    while (GameManager::showAds && loadingBar->fillAmount < 1 && steps < 400) {
        engine->Tick(1.0f / 60);
        ++steps;
    }
    // 100 * 0.005 = 0.5, counting the step already taken when the panel appeared.
    EXPECT_EQ(steps, 100);  // the advert's turn is taken at half
    EXPECT_FLOAT_EQ(loadingBar->fillAmount, 0.5f);
    EXPECT_FALSE(GameManager::isBannerHide);
    while (loadingBar->fillAmount < 1 && steps < 400) {
        engine->Tick(1.0f / 60);
        ++steps;
    }
    EXPECT_EQ(steps, 200);
    EXPECT_FLOAT_EQ(loadingBar->fillAmount, 1);
    EXPECT_TRUE(GameManager::isBannerHide);
}

}  // namespace
}  // namespace game::testing
