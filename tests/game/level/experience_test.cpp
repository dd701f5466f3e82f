// Experience at the end of a run: the gain by distance, the fill, level-ups with their re-entry,
// the unlock search and the four announcement layouts, and the last experience level.
#include "end_of_run_fixture.h"

namespace game::testing {
namespace {

class ExperienceTest : public EndOfRunTest {
  protected:
    /// A completed run at `cameraX` (the finish is at 10) with the stored experience `xp`: the
    /// popup is up and the bar fills.
    void FillAfterFinish(float xp, float cameraX) {
        // EndRun comes first because it sets up the state that the following lines change. The
        // completion flag must be set before GetExperience, since it makes the gain the full 0.3
        // wherever the camera stopped.
        EndRun(1000, 0, xp, cameraX);
        controller->gameComplete = true;
        completion->Show();
        controller->GetExperience(*completion->experienceBar);
    }
    ExperienceBar& bar() { return *completion->experienceBar; }
    // The buttons stay locked through fills, popups and announcements, so the tests take their
    // release as the end of the whole sequence.
    bool ResultsReady() { return completion->ButtonsInteractable(); }
    // Fills the unlock tables with one character and one item, replacing what was there. Each
    // number is the experience level that unlocks an entry, and its place in the list is the level
    // of the character or item.
    void Unlocks(std::vector<int> fox, std::vector<int> magnet) {
        auto& c = *controller;
        c.characterArray.characterData.clear();
        c.characterArray.characterData.push_back({announcements[0]->SelfRef(), {}});
        for (int t : fox) c.characterArray.characterData[0].experienceData.push_back({t});
        c.itemArray.itemData.clear();
        c.itemArray.itemData.push_back({announcements[1]->SelfRef(), {}});
        for (int t : magnet) c.itemArray.itemData[0].experienceData.push_back({t});
    }
};

TEST_F(ExperienceTest, TheGainIsTheShareOfTheDistanceUpToTheFullShareAtTheFinish) {
    struct Case {
        float cameraX, gain;
    };
    // The gain is 0.3 times the distance over 10: 5 gives 0.15, and 14 is capped at 0.3. Distance
    // counts without its sign, so -5 gives 0.15 as well.
    const Case cases[] = {{0, 0}, {5, 0.15f}, {10, 0.3f}, {14, 0.3f}, {-5, 0.15f}};
    for (const Case& c : cases) {
        EndRun(0, 0, 0, c.cameraX);
        EXPECT_NEAR(controller->CalculateXp(), c.gain, 1e-5) << c.cameraX;
    }
    // The camera stops at its bound short of the strip; reaching the finish still counts whole.
    EndRun(0, 0, 0, 9.8f);
    // By distance alone 9.8 would give 0.294, which the tolerance tells apart from 0.3.
    controller->gameComplete = true;
    EXPECT_NEAR(controller->CalculateXp(), 0.3f, 1e-5);
}

TEST_F(ExperienceTest, AnOverflowLevelsUpOnceRefillsTheRemainderAndShowsThePopupOnce) {
    // The sum is 1.2: one full bar raises the level from 0 to 1, and 0.2 is left for the second
    // fill.
    FillAfterFinish(0.9f, 10);  // 0.9 + 0.3
    Run(1.0f);
    EXPECT_GT(bar().Fill(), 0.9f);  // filling from the stored 0.9
    ASSERT_TRUE(RunUntil([&] { return ResultsReady(); }));
    EXPECT_EQ(engine::Prefs::GetInt("ExperienceLevel"), 1);
    EXPECT_NEAR(engine::Prefs::GetFloat("Experience"), 0.2f, 1e-5);
    EXPECT_NEAR(bar().Fill(), 0.2f, 1e-5);
    EXPECT_EQ(bar().levelText->text, "1");
    EXPECT_EQ(Results()["levelUps"], 1);
    EXPECT_EQ(Results()["levelUpPopUps"], 1);
    // The panel's scale tells whether the popup is open: 0 is closed and 1 is fully grown.
    EXPECT_FLOAT_EQ(Scale(levelUp->panel.get()), 0);  // shown, then closed again
}

TEST_F(ExperienceTest, ExactlyOneBarOpensThePopupAtOnceWithoutASecondFill) {
    FillAfterFinish(0.7f, 10);  // 0.7 + 0.3 = 1
    // Fill 1.35 s, badge pulse 0.7 s: the popup grows right after.
    Run(2.2f);
    // The new level and the emptied experience are already stored while the popup is still
    // opening.
    EXPECT_EQ(engine::Prefs::GetInt("ExperienceLevel"), 1);
    EXPECT_NEAR(engine::Prefs::GetFloat("Experience"), 0, 1e-5);
    // The fill and the pulse end at 2.05 s, so the popup has had about 0.15 s to grow by now.
    EXPECT_GT(Scale(levelUp->panel.get()), 0.5f);
    EXPECT_NEAR(bar().Fill(), 0, 1e-5);
    ASSERT_TRUE(RunUntil([&] { return ResultsReady(); }));
    EXPECT_EQ(Results()["levelUpPopUps"], 1);
}

TEST_F(ExperienceTest, TheLastExperienceLevelStopsRisingAndKeepsTheBarFull) {
    // Levels count from 0, so 1 is the second and last. It is set before the run ends, and the
    // test needs it to survive EndRun.
    engine::Prefs::SetInt("ExperienceLevel", 1);  // the last of maxExperienceLevel 2
    FillAfterFinish(0.9f, 10);
    ASSERT_TRUE(RunUntil([&] { return ResultsReady(); }));
    EXPECT_EQ(engine::Prefs::GetInt("ExperienceLevel"), 1);
    // The sum of 1.2 is cut to a full bar and stored that way, with no remainder carried over and
    // no popup.
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("Experience"), 1);
    EXPECT_FLOAT_EQ(bar().Fill(), 1);
    EXPECT_FALSE(Results().contains("levelUpPopUps"));
}

TEST_F(ExperienceTest, ACharacterComesBeforeAnItemOfTheSameThresholdAndWaitsForAButton) {
    // The run reaches level 1, which is the second entry in both lists, so character and item
    // compete for the same announcement.
    Unlocks({4, 1}, {3, 1});
    FillAfterFinish(0.9f, 10);
    ASSERT_TRUE(RunUntil([&] { return skipButton->activeSelf(); }));
    EXPECT_EQ(engine::Prefs::GetInt("Fox"), 1);
    // The search ends at the character, so nothing is stored for the item.
    EXPECT_FALSE(engine::Prefs::HasKey("Magnet"));
    EXPECT_EQ(controller->yArea, 1);
    EXPECT_EQ(announcements[0]->GetComponent<UnlockAnnouncement>()->message->text,
              "You have unlocked Fox. Go to store to select him.");
    EXPECT_TRUE(storeButton->activeSelf());
    // Five seconds is well past the 2 s after which announcements without buttons close by
    // themselves.
    Run(5);
    EXPECT_FALSE(ResultsReady()) << "the announcement waits for the player";
    // The test connects the button to the controller itself, then clicks it as a player would.
    skipButton->GetComponent<engine::Button>()->onClick.AddListener([&] { controller->SkipButtonPressed(); });
    skipButton->GetComponent<engine::Button>()->Click();
    EXPECT_FALSE(skipButton->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return ResultsReady(); }));
    EXPECT_FLOAT_EQ(Scale(announcements[0]), 0);
    EXPECT_EQ(Results()["unlocks"], nlohmann::json::array({"Fox"}));
}

TEST_F(ExperienceTest, AnItemLevelIsStoredByItsPlaceAndShownWithItsPicture) {
    // The character needs level 5 and is passed over at level 1, so the search goes on to the
    // item, whose first entry matches.
    Unlocks({5}, {1, 2});
    FillAfterFinish(0.9f, 10);
    ASSERT_TRUE(RunUntil([&] { return skipButton->activeSelf(); }));
    EXPECT_EQ(engine::Prefs::GetInt("Magnet"), 0);  // level 0 unlocked at the first threshold
    // A missing key also reads as 0, so only this check proves that level 0 was really stored.
    EXPECT_TRUE(engine::Prefs::HasKey("Magnet"));
    auto* a = announcements[1]->GetComponent<UnlockAnnouncement>();
    EXPECT_EQ(a->image->sprite->name, "magnet");
    EXPECT_EQ(a->message->text, "Magnet has been unlocked. Go to store for purchase.");
}

TEST_F(ExperienceTest, OtherItemsAreAnnouncedWithoutButtonsAndMoveOnByThemselves) {
    struct Case {
        size_t announcement;
        std::string message;
    };
    const Case cases[] = {{2, "Blue Speed Boost has been unlocked."}, {3, "coinX5 has been unlocked."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Starts each case from a fresh level, so the second one does not see the unlock stored by
        // the first.
        Rebuild();
        // Level 1 matches the second threshold, so the place stored is 1.
        controller->itemArray.itemData = {{announcements[c.announcement]->SelfRef(), {{0}, {1}}}};
        FillAfterFinish(0.9f, 10);
        ASSERT_TRUE(RunUntil([&] { return Scale(announcements[c.announcement]) == 1; }));
        auto* a = announcements[c.announcement]->GetComponent<UnlockAnnouncement>();
        EXPECT_EQ(a->message->text, c.message);
        EXPECT_FALSE(skipButton->activeSelf());
        // Only the first case may write this key. In the second it must still read 0.
        EXPECT_EQ(engine::Prefs::GetInt("Blue Speed Boost"), c.announcement == 2 ? 1 : 0);
        // 2 s later it closes by itself, and the results go on.
        Run(2.2f);
        // The 2.2 s cover the wait and just the start of the closing, so the panel is expected to
        // be shrinking, not yet gone.
        EXPECT_LT(Scale(announcements[c.announcement]), 1);
        EXPECT_TRUE(RunUntil([&] { return ResultsReady(); }));
    }
}

}  // namespace
}  // namespace game::testing
