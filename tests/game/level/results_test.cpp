// The results of a completed run: the chain from the finish to the result buttons, the star
// thresholds, the honey-pot reveal, the stage finish and what a button press records.
#include "end_of_run_fixture.h"
#include "game/menus/loading_scene.h"
#include "game/state/my_stage_data.h"

namespace game::testing {
namespace {

// Takes a finished run through the result screens by advancing game time, and checks what is shown
// and what is saved. Finish ends a run and starts the chain; RunUntil with ButtonsReady plays on
// until the buttons can be pressed, and a click writes stars, pots and progress to engine::Prefs
// and FileSaveAndLoad::myStageData. Some tests enter part way, at the honey pots or the banner.
// GameManager's static fields say which stage and level was played, so they are set before the
// step that reads them.
class ResultsTest : public EndOfRunTest {
  protected:
    /// A finished run with `runScore` against a reference of `reference`, no experience gained.
    void Finish(int runScore, int reference = 900) {
        // The 7 is the run's coins, which take a saved total of 40 to 47. The reference score has
        // to be in place before the popup starts the chain that awards the stars.
        EndRun(runScore, 7, 0.1f, 0);
        controller->totalScore = reference;
        controller->ShowCompletionPopUp();
    }
    bool ButtonsReady() { return completion->ButtonsInteractable(); }
    engine::Button& ButtonNamed(const std::string& name) {
        for (auto& b : completion->buttons)
            if (b->gameObject().name == name) return *b;
        // The function returns a reference and so has no way to say "none"; throwing fails the
        // test and names the missing button.
        throw std::runtime_error("no button " + name);
    }
};

// The comparisons are strict. Of 900, a score of 300 is exactly a third and earns nothing, while
// 301 earns one star; 1000 / 3 is 333.3, so 333 misses and 334 passes. With a reference of 0 the
// three limits are all 0: a score of 0 gets no star and 1 gets three.
TEST_F(ResultsTest, StarsNeedMoreThanAThirdHalfAndTheWholeReferenceScore) {
    struct Case {
        int score, reference, stars;
    };
    const Case cases[] = {{300, 900, 0}, {301, 900, 1},  {450, 900, 1},  {451, 900, 2}, {900, 900, 2},
                          {901, 900, 3}, {333, 1000, 0}, {334, 1000, 1}, {0, 0, 0},     {1, 0, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(CharacterControllerScript::StarsFor(c.score, c.reference), c.stars)
            << c.score << " of " << c.reference;
}

TEST_F(ResultsTest, TheChainRunsFromTheFinishToPressableButtonsOnTheGivenTimeline) {
    engine::Prefs::SetInt("TotalCoins", 40);
    Finish(451);
    EXPECT_EQ(engine::Prefs::GetInt("TotalCoins"), 47);  // counted at once, before any button
    EXPECT_FALSE(hud->transform().Find("ScorePanel")->gameObject().activeSelf());
    EXPECT_FALSE(completion->gameObject().activeSelf());  // while the background dims
    Run(0.4f);
    EXPECT_TRUE(completion->gameObject().activeSelf());
    EXPECT_EQ(completion->totalText->text, "47");
    EXPECT_EQ(completion->stageText->text, "STAGE 1");
    EXPECT_EQ(completion->levelText->text, "Level 1");
    EXPECT_NEAR(bg->GetComponent<engine::Image>()->color.a, 0.75f, 1e-3);
    // Bar in at 0.7 s, filled at 2.05 s, away at 3.4 s; no pots: the stars at 4.4 s; two stars
    // of 0.4 s each, then banner, spacing and buttons of 0.35 s each: about 6.3 s in all.
    Run(0.6f);
    EXPECT_NEAR(completion->experienceBar->transform().LocalPosition().y, -286, 1e-3);
    // One second has been played by now, so this runs up to 6.0 s without the buttons becoming
    // ready, and the next line allows until 7.0 s. The expected 6.3 s lies between.
    EXPECT_FALSE(RunUntil([&] { return ButtonsReady(); }, 5.0f)) << "too early";
    EXPECT_TRUE(RunUntil([&] { return ButtonsReady(); }, 1.0f));
    EXPECT_NEAR(completion->experienceBar->transform().LocalPosition().y, -528, 1e-3);
    EXPECT_NEAR(completion->starGroup->transform().LocalPosition().y, -110, 1e-3);
    EXPECT_EQ(controller->starCount, 2);
    EXPECT_FALSE(controller->allStars);
    EXPECT_FLOAT_EQ(Scale(completion->stars[0].get()), 1);
    EXPECT_FLOAT_EQ(Scale(completion->stars[1].get()), 1);
    EXPECT_FLOAT_EQ(Scale(completion->stars[2].get()), 0);
    EXPECT_FALSE(completion->badge->activeSelf());
    EXPECT_EQ(Results()["starsAwarded"], 2);
    EXPECT_EQ(Results()["buttonsInteractable"], true);
}

TEST_F(ResultsTest, ThreeStarsShowTheBadgeBeforeTheButtons) {
    Finish(901);
    ASSERT_TRUE(RunUntil([&] { return ButtonsReady(); }));
    EXPECT_TRUE(controller->allStars);
    EXPECT_TRUE(completion->badge->activeSelf());
    EXPECT_TRUE(completion->badge->GetComponent<engine::Animator>()->enabled());
}

TEST_F(ResultsTest, HoneyPotsAreRevealedYellowBlueRedWithTheirSummary) {
    struct Case {
        bool yellow, blue, red;
        std::string summary;
    };
    const Case cases[] = {{false, false, true, "One Honey Pot Found"},
                          {true, false, true, "Two Honey Pots Found"},
                          {true, true, true, "All Honey Pots Found"},
                          {false, false, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        Rebuild();
        EndRun(100, 0, 0, 0);
        GameManager::yellowHoneyPotFoundInLevel = c.yellow;
        GameManager::blueHoneyPotFoundInLevel = c.blue;
        GameManager::redHoneyPotFoundInLevel = c.red;
        controller->ShowHoneyPotPopUp();
        const bool any = c.yellow || c.blue || c.red;
        if (any) {
            // The first pot found grows first, alone.
            Run(0.3f);
            const bool found[] = {c.yellow, c.blue, c.red};
            // The index of the first pot found in the order yellow, blue, red: with yellow and red
            // it is 0, with red alone 2. After 0.3 s that pot alone may have a scale above 0.
            int first = c.yellow ? 0 : c.blue ? 1 : 2;
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Scale(honey->pots[static_cast<size_t>(i)].get()) > 0, i == first) << i;
            Run(2.5f);
            for (int i = 0; i < 3; ++i)
                EXPECT_FLOAT_EQ(Scale(honey->pots[static_cast<size_t>(i)].get()), found[i] ? 1 : 0) << i;
            EXPECT_EQ(honey->summary->GetComponent<engine::Text>()->text, c.summary);
            EXPECT_FLOAT_EQ(Scale(honey->summary.get()), 1);
        }
        // The popup closes, and the star group slides in 1 s later (at once without pots).
        EXPECT_TRUE(
            RunUntil([&] { return completion->starGroup->transform().LocalPosition().y == -110; }, 6));
        // Closing shrinks the popup to 0. Without pots there is nothing to close, and its scale is
        // left at 1.
        EXPECT_FLOAT_EQ(Scale(&honey->gameObject()), any ? 0 : 1);
        EXPECT_EQ(Results()["potsFound"], int(c.yellow) + int(c.blue) + int(c.red));
    }
}

TEST_F(ResultsTest, AStageFinishShowsTheStageBannerOnceAndOpensTheNextStage) {
    struct Case {
        int level;
        int stageKey;  // -1: absent
        // Holds the address of the fixture's sprite pointer, so the comparison reads the sprite
        // that is current at that moment and not one copied before Rebuild.
        std::shared_ptr<engine::Sprite>* banner;
        std::string shown;
    };
    const Case cases[] = {{9, -1, &stageCompleteSprite, "stage"},
                          {9, 1, &levelCompleteSprite, "level"},
                          {3, -1, &levelCompleteSprite, "level"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.stageKey));
        Rebuild();
        EndRun(100, 0, 0, 0);
        // With the sprite cleared, a match on level 9 proves that FinishPopUp chose the banner
        // itself. For another level the ordinary sprite is put back, because there the test
        // expects the existing one to be kept.
        completion->banner->sprite = nullptr;
        if (c.level != 9) completion->banner->sprite = levelCompleteSprite;  // the scene's own
        if (c.stageKey >= 0) engine::Prefs::SetInt("Hills0", c.stageKey);
        GameManager::currentlevelNum = c.level;
        GameManager::isStageActive = {true, false};
        controller->FinishPopUp(*completion);
        EXPECT_EQ(completion->banner->sprite, *c.banner);
        EXPECT_EQ(Results()["banner"], c.shown);
        EXPECT_TRUE(RunUntil([&] { return ButtonsReady(); }, 2));
        const bool opens = c.shown == "stage";
        EXPECT_EQ(engine::Prefs::GetInt("Hills0"), c.level == 9 ? 1 : 0);
        EXPECT_EQ(GameManager::isStageActive[1], opens);
        if (opens) {
            // Checked with a fatal assertion because the next lines index entry 1, which would be
            // out of range in a shorter list.
            ASSERT_EQ(FileSaveAndLoad::myStageData.size(), 2u);
            EXPECT_TRUE(FileSaveAndLoad::myStageData[1].currentStageActive);
            EXPECT_EQ(FileSaveAndLoad::myStageData[1].numberOfStars, 0);
        }
    }
}

// The same level is completed twice, with the yellow pot found on the first visit only. After the
// second visit the progress must still be 1, not 2, and the pot must still be recorded. The saved
// values have to survive between the visits, or the second 1 would prove nothing.
TEST_F(ResultsTest, OnlyTheFirstCompletionRaisesTheStageProgressAndASecondPressCountsForNothing) {
    const char* const levelKey = "Level 1";  // the level map's name
    GameManager::yellowHoneyPotFoundInLevel = true;
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        Rebuild(true);
        GameManager::yellowHoneyPotFoundInLevel = visit == 0;
        Finish(451);
        ASSERT_TRUE(RunUntil([&] { return ButtonsReady(); }));
        engine::Button& replay = ButtonNamed("Replay");
        replay.AddListener([&] { controller->CompletionPopUpButtonPressed(); });
        replay.AddListener([&] { controller->ReplayPressed(); });
        replay.Click();
        replay.Click();  // locked: nothing more happens
        EXPECT_FALSE(ButtonsReady());
        EXPECT_EQ(engine::Prefs::GetInt(levelKey), 1);
        EXPECT_EQ(engine::Prefs::GetInt("Hills"), 1);
        EXPECT_TRUE(GameManager::replayButtonPressed);
        ASSERT_EQ(FileSaveAndLoad::myStageData.size(), 2u);
        EXPECT_EQ(FileSaveAndLoad::myStageData[0].numberOfStarsObtainedInEachLevel[0], 2);
        EXPECT_TRUE(FileSaveAndLoad::myStageData[0].isYellowHoneyPotsFoundInEachLevel[0]);
        // The flag is static, so it is cleared to make the second visit's check depend on that
        // visit's own press.
        GameManager::replayButtonPressed = false;
    }
}

// The steps of Finish are written out because the stage fields must be set between ending the run
// and opening the popup. selectedStage 1 and level 0 pick entry 1 of myStageData and position 0 in
// its lists, and entry 0 must stay untouched.
TEST_F(ResultsTest, AHoneyCaveResultIsSavedInHoneyCavesRecordAndCountsTowardsItsProgress) {
    EndRun(451, 7, 0.1f, 0);
    controller->totalScore = 900;
    GameManager::selectedStage = 1;  // what the stage selection records for Honey Cave
    GameManager::stageName = "Honey Cave";
    GameManager::stage = "Honey Cave1";
    GameManager::currentlevelNum = 0;
    GameManager::redHoneyPotFoundInLevel = true;
    controller->ShowCompletionPopUp();
    ASSERT_TRUE(RunUntil([&] { return ButtonsReady(); }));
    ButtonNamed("Replay").AddListener([&] { controller->CompletionPopUpButtonPressed(); });
    ButtonNamed("Replay").Click();
    EXPECT_EQ(engine::Prefs::GetInt("Honey Cave"), 1);
    EXPECT_EQ(engine::Prefs::GetInt("Hills"), 0);
    ASSERT_EQ(FileSaveAndLoad::myStageData.size(), 2u);
    EXPECT_EQ(FileSaveAndLoad::myStageData[1].numberOfStarsObtainedInEachLevel[0], 2);
    EXPECT_TRUE(FileSaveAndLoad::myStageData[1].isRedHoneyPotsFoundInEachLevel[0]);
    EXPECT_EQ(FileSaveAndLoad::myStageData[0].numberOfStarsObtainedInEachLevel[0], 0);
    EXPECT_FALSE(FileSaveAndLoad::myStageData[0].isRedHoneyPotsFoundInEachLevel[0]);
}

TEST_F(ResultsTest, NextGoesToTheFollowingLevelOrAfterTheTenthToTheStageSelection) {
    struct Case {
        int level;
        bool nextFlag;
        int levelAfter;
        int scene;
    };
    // Level numbers count from 0, so 9 is the tenth: it has no following level, the number stays 9
    // and the flag stays false. Level 3 moves on to 4.
    const Case cases[] = {{3, true, 4, 3}, {9, false, 9, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Rebuild();
        EndRun(451, 0, 0, 0);
        while (controller->levelMaps.size() < 10) controller->levelMaps.push_back(Make("Map").SelfRef());
        GameManager::currentlevelNum = c.level;
        completion->Show();
        engine::Button& next = ButtonNamed("Next");
        // Show is called directly, without the chain that would enable the buttons, so this one is
        // enabled by hand.
        next.interactable = true;
        next.AddListener([&] { controller->CompletionPopUpButtonPressed(); });
        next.AddListener([&] { controller->NextButtonPressed(); });
        next.Click();
        // A second press that counted would take level 3 on to 5.
        next.Click();
        EXPECT_EQ(GameManager::nextButtonPressed, c.nextFlag);
        EXPECT_EQ(GameManager::currentlevelNum, c.levelAfter);
        // 0.8 s, the fade, then the scene change.
        Run(1.5f);
        EXPECT_FALSE(Results().contains("leftTo"));
        Run(0.2f);
        EXPECT_EQ(Results()["leftTo"], c.scene);
        EXPECT_EQ(LoadingScene::SceneNumber, c.scene);  // through the loading screen
    }
}

}  // namespace
}  // namespace game::testing
