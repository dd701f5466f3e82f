// The level controller: level start, the tutorial, touches, the level timer and the HUD.
#include "engine/core/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/level/game_over_pop_up.h"
#include "level_fixture.h"

namespace game::testing {
namespace {

// Drives the level controller through the fixture's scene and checks what it leaves in the scene,
// in GameManager and in the preferences. SetUp builds the objects without ticking the engine, so a
// test first sets controller fields, GameManager values or preferences, and the first Tick then
// runs the level start with them. Tests of touches, keys, score and the running timer call
// StartRun to get past the wait before the run. Rebuild destroys the scene and resets GameManager,
// so values must be set, and pointers into the scene taken, after it.
class LevelStartTest : public LevelTest {
  protected:
    // A plain white sprite. Tests tell pictures apart by the pointer (tutorial pages) or by the
    // name (stars and honey pots), so the pixels do not matter.
    std::shared_ptr<engine::Sprite> Picture(const std::string& name) {
        return engine::Sprite::Solid(name, 4, 4, engine::Color{1, 1, 1, 1});
    }
    // Relies on Build making the Score text the first child of ScorePanel. The reference is to the
    // live text and ends with the scene at the next Rebuild.
    const std::string& ScoreText() {
        return scorePanel->transform().GetChild(0)->gameObject().GetComponent<engine::Text>()->text;
    }
    /// A HUD button of 200 x 200 reference pixels in the middle of the screen.
    engine::GameObject& MiddleButton() {
        // Has to be added after Rebuild, since it hangs under the current HUD. The presses at
        // (850, 480) in the tests below count on its size and place.
        engine::GameObject& b = Make("SettingButton", &hud->transform());
        b.AddComponent<engine::RectTransform>().sizeDelta = {200, 200};
        b.AddComponent<engine::Image>();
        b.AddComponent<engine::Button>();
        return b;
    }
};

// Entry i is max - 3 * (i / 2 + 1) in whole numbers. With 50 and five levels, entry 0 is 50 - 3 =
// 47 and entry 4 is 50 - 9 = 41, a last value without its pair.
TEST_F(LevelStartTest, ExperiencePercentagesComeInPairsThreeApart) {
    struct Case {
        int maxPercentage, maxExperienceLevel;
        std::vector<int> expected;
    };
    // A level count of zero or below must give an empty list. These cases run last on the same
    // controller, so they also show that a call drops what the call before it had built.
    const Case cases[] = {
        {50, 5, {47, 47, 44, 44, 41}}, {30, 4, {27, 27, 24, 24}}, {50, 0, {}}, {50, -2, {}}};
    for (const Case& c : cases) {
        controller->maxPercentage = c.maxPercentage;
        controller->maxExperienceLevel = c.maxExperienceLevel;
        controller->BuildLevelXpPercentage();
        EXPECT_EQ(controller->levelXpPercentage, c.expected)
            << c.maxPercentage << "/" << c.maxExperienceLevel;
    }
}

// A replay or next flag takes the map from currentlevelNum, otherwise selectedLevel decides. The
// "next" row expects map 1 for a current level of 1, because the button has already moved the
// number on before the new level starts.
TEST_F(LevelStartTest, ReplayNextOrSelectionChooseTheMap) {
    struct Case {
        const char* what;
        bool replay, next;
        int selected, current;
        int expectedMap;  // -1: none
        std::string label;
    };
    // The label is the stage and the current level, both counted from one: stage 1 with level 2
    // reads "2-3". The selection of 5 has no map among three, so no map is activated, the current
    // level stays 1 and the label reads "2-2".
    const Case cases[] = {{"replay", true, false, 0, 2, 2, "2-3"},
                          {"next", false, true, 0, 1, 1, "2-2"},
                          {"selection", false, false, 2, 0, 2, "2-3"},
                          {"selection out of range", false, false, 5, 1, -1, "2-2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rebuild();
        // Taken after Rebuild, which replaces the object that map points to. Build leaves that
        // first map inactive, so just the two new ones are switched off below.
        engine::GameObject* maps[] = {map, &Make("Level 2"), &Make("Level 3")};
        controller->levelMaps.clear();
        for (auto* m : maps) {
            if (m != map) m->SetActive(false);
            controller->levelMaps.push_back(m->SelfRef());
        }
        controller->levelTimer = {60, 70, 80};
        controller->totalLevelScore = {1000, 2000, 3000};
        engine::GameObject& label = Make("LevelText", &hud->transform());
        label.AddComponent<engine::Text>();
        controller->levelText = label.SelfRef();
        GameManager::selectedStage = 1;
        GameManager::replayButtonPressed = c.replay;
        GameManager::nextButtonPressed = c.next;
        GameManager::selectedLevel = c.selected;
        GameManager::currentlevelNum = c.current;
        // The level start happens in this frame, so the lists, the label and the GameManager
        // values must all be in place by now.
        engine->Tick(1.0f / 60);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(maps[i]->activeSelf(), i == c.expectedMap) << "map " << i;
        // The start uses up both flags, even when it finds no map. A flag left set would make a
        // later start ignore the level selection.
        EXPECT_FALSE(GameManager::replayButtonPressed);
        EXPECT_FALSE(GameManager::nextButtonPressed);
        EXPECT_EQ(label.GetComponent<engine::Text>()->text, c.label);
        if (c.expectedMap >= 0) {
            EXPECT_EQ(GameManager::currentlevelNum, c.expectedMap);
            EXPECT_EQ(controller->levelMapObject.get(), maps[c.expectedMap]);
            // Map 2 gives 60 + 20 = 80, the third entry of levelTimer. The exact comparison holds
            // after a tick because the timer stands still until the run begins.
            EXPECT_FLOAT_EQ(controller->currentTime, 60.0f + 10.0f * static_cast<float>(c.expectedMap));
            EXPECT_EQ(controller->totalScore, 1000 * (c.expectedMap + 1));
        }
    }
}

// Per-stage lists take the place of the controller's own lists when the selected stage has an
// entry, and the follow camera's right bound comes from the same entry.
TEST_F(LevelStartTest, TheSelectedStagesLevelsGiveTheMapTimerScoreCameraBoundAndNext) {
    // A level scene holding two stages: Hills with two levels, Honey Cave with three.
    std::vector<std::vector<engine::GameObject*>> maps(2);
    std::vector<StageLevels> stages(2);
    for (int s = 0; s < 2; ++s)
        for (int l = 0; l < (s == 0 ? 2 : 3); ++l) {
            engine::GameObject& m = Make("Stage" + std::to_string(s + 1) + " Level" + std::to_string(l + 1));
            Make("EndingStrip", &m.transform(), {50, 0});
            m.SetActive(false);
            maps[static_cast<size_t>(s)].push_back(&m);
            // The numbers encode stage and level, so a value read from a wrong entry shows up.
            // Stage 1, level 1 has timer 201, score 2001 and camera bound 1001.
            StageLevels& st = stages[static_cast<size_t>(s)];
            st.levelMaps.push_back(m.SelfRef());
            st.levelTimer.push_back(static_cast<float>(100 * (s + 1) + l));
            st.totalLevelScore.push_back(1000 * (s + 1) + l);
            st.cameraMaxX.push_back(static_cast<float>(500 * (s + 1) + l));
        }
    // A controller (with its follow camera) whose object becomes active only now, as a scene's does.
    auto startController = [&] {
        // The object stays inactive while its components are added and filled, so that they start
        // with the complete lists. The controller goes on before the follow camera, which reads
        // the level number the controller's start stores. Each call adds one more camera object,
        // and the earlier ones remain in the engine.
        engine::GameObject& cam = Make("Stage Camera");
        cam.SetActive(false);
        auto& c = cam.AddComponent<CharacterControllerScript>();
        auto& follow = cam.AddComponent<Camera2DFollow>();
        c.stageLevels = stages;
        c.levelMaps = {map->SelfRef()};  // what a scene without per-stage entries would use
        c.levelTimer = {1};
        c.totalLevelScore = {1};
        c.cameraMaxX = {1};
        cam.SetActive(true);
        engine->Tick(1.0f / 60);
        return std::pair<CharacterControllerScript*, Camera2DFollow*>{&c, &follow};
    };
    struct Case {
        int stage, level;
    };
    // The order matters: the last case leaves stage 1, level 0 selected, and the Next check after
    // the loop starts from exactly that choice.
    for (const Case& k : {Case{1, 1}, Case{0, 1}, Case{1, 0}}) {
        SCOPED_TRACE(std::to_string(k.stage) + "-" + std::to_string(k.level));
        // There is no Rebuild between these cases, so the map the previous controller activated
        // would still be on and spoil the check of which map is active.
        for (auto& list : maps)
            for (auto* m : list) m->SetActive(false);
        GameManager::selectedStage = k.stage;
        GameManager::selectedLevel = k.level;
        auto [c, follow] = startController();
        for (int s = 0; s < 2; ++s)
            for (size_t l = 0; l < maps[static_cast<size_t>(s)].size(); ++l)
                EXPECT_EQ(maps[static_cast<size_t>(s)][l]->activeSelf(), s == k.stage && int(l) == k.level)
                    << s << "-" << l;
        EXPECT_EQ(c->levelMapObject.get(), maps[static_cast<size_t>(k.stage)][static_cast<size_t>(k.level)]);
        EXPECT_FLOAT_EQ(c->currentTime, static_cast<float>(100 * (k.stage + 1) + k.level));
        EXPECT_EQ(c->totalScore, 1000 * (k.stage + 1) + k.level);
        EXPECT_FLOAT_EQ(follow->maxX, static_cast<float>(500 * (k.stage + 1) + k.level));
        // The stage's list has replaced the single map given in startController: two entries for
        // stage 0, three for stage 1.
        EXPECT_EQ(c->levelMaps.size(), maps[static_cast<size_t>(k.stage)].size());
    }
    // Next on Honey Cave's first level goes on within Honey Cave: its second level starts.
    auto [c, follow] = startController();
    // Moves currentlevelNum from 0 to 1 and sets the flag that makes the next start use that
    // number.
    c->NextButtonPressed();
    EXPECT_EQ(GameManager::currentlevelNum, 1);
    EXPECT_TRUE(GameManager::nextButtonPressed);
    GameManager::selectedLevel = 0;  // the level selection's choice no longer counts
    for (auto* m : maps[1]) m->SetActive(false);
    auto [after, follow2] = startController();
    EXPECT_EQ(after->levelMapObject.get(), maps[1][1]);
    EXPECT_FLOAT_EQ(follow2->maxX, 1001);
    // A stage without an entry keeps the lists the scene gave.
    GameManager::selectedStage = 5;
    // The start before this one used up the next flag, so the selection counts again. Stage 5 lies
    // beyond the two entries, and level 0 is the one map in the controller's own list.
    GameManager::selectedLevel = 0;
    auto [plain, follow3] = startController();
    EXPECT_EQ(plain->levelMapObject.get(), map);
    EXPECT_FLOAT_EQ(plain->currentTime, 1);
}

// Covers both sides of the wait before the run. Until gameStart, stopGame is set and the body is
// Static, so gravity cannot move the character; afterwards the body is Dynamic. The tutorial does
// not hold up the run, since SetUp stored ShowTutorial as 1.
TEST_F(LevelStartTest, TheCharacterInPlayIsActivatedAndTheVirtualCameraFollowsItsPoint) {
    engine::Prefs::SetInt("SelectedCharacter", 0);
    engine->Tick(1.0f / 60);
    EXPECT_TRUE(character->activeSelf());
    EXPECT_EQ(controller->currentCharacter.get(), character);
    EXPECT_EQ(cameraWork->GetComponent<engine::VirtualCamera>()->follow.get(), cameraPoint);
    EXPECT_EQ(cameraWork->GetComponent<engine::VirtualCamera>()->keepInView.get(), character)
        << "the whole character stays in view";
    EXPECT_EQ(controller->count, 3);
    EXPECT_TRUE(controller->stopGame);
    EXPECT_EQ(body->bodyType, engine::RigidbodyType2D::Static);
    Run(0.5f);
    EXPECT_TRUE(script->gameStart);
    EXPECT_FALSE(controller->stopGame);
    EXPECT_EQ(body->bodyType, engine::RigidbodyType2D::Dynamic);
    // The position of the EndingStrip object that Build puts under the level map at x = 80.
    EXPECT_EQ(controller->finishPosition, (engine::Vec3{80, 0, 0}));
    EXPECT_EQ(controller->startingPosition, character->transform().Position());
}

TEST_F(LevelStartTest, TheTutorialIsShownOnTheFirstLevelStartOnly) {
    // Overrides the 1 that SetUp stores, so this start counts as the first one. It must come
    // before the first tick, which reads the preference.
    engine::Prefs::SetInt("ShowTutorial", 0);
    engine->Tick(1.0f / 60);
    EXPECT_TRUE(tutorial->activeSelf());
    EXPECT_EQ(engine::Prefs::GetInt("ShowTutorial"), 1) << "stored at once, even if never finished";
    // Far longer than the half second or so a run needs to begin, which shows that the open
    // tutorial is what holds it back.
    Run(2);
    EXPECT_FALSE(script->gameStart);
    // Called by its registered name and not directly, so the name here has to match the
    // registration.
    ASSERT_TRUE(engine::Registry::Get().Call(*controller, "FinishButtonPressed"));
    EXPECT_FALSE(tutorial->activeSelf());
    Run(0.55f);
    EXPECT_TRUE(script->gameStart);

    // The next level start, with the preferences kept, goes straight to the run.
    Rebuild(true);
    // Rebuild(true) skips both the wipe of the preferences and SetUp's own ShowTutorial value. The
    // 1 found here is therefore the one the first start stored.
    engine->Tick(1.0f / 60);
    EXPECT_FALSE(tutorial->activeSelf());
    Run(0.55f);
    EXPECT_TRUE(script->gameStart);
}

TEST_F(LevelStartTest, TutorialPagesEndWithTheFinishButton) {
    engine::GameObject& page = Make("Page", &tutorial->transform());
    auto& image = page.AddComponent<engine::Image>();
    engine::GameObject& next = Make("Next", &tutorial->transform());
    engine::GameObject& finish = Make("Finish", &tutorial->transform());
    finish.SetActive(false);
    auto one = Picture("page1"), two = Picture("page2"), three = Picture("page3");
    // With three pages, the first Next leads to page two and the second to page three, the last,
    // where Next gives way to Finish.
    controller->tutorialSprite = {one, two, three};
    auto& panel = *tutorial->GetComponent<TutorialPanel>();
    panel.page = image.SelfRef<engine::Image>();
    panel.nextButton = next.SelfRef();
    panel.finishButton = finish.SelfRef();
    engine->Tick(1.0f / 60);
    engine::Registry::Get().Call(*controller, "TutorialNextButtonPressed");
    EXPECT_EQ(image.sprite, two);
    // activeSelf reads the button's own flag. That matters here, as the Tutorial object above it
    // stays inactive when ShowTutorial is 1.
    EXPECT_TRUE(next.activeSelf());
    EXPECT_FALSE(finish.activeSelf());
    engine::Registry::Get().Call(*controller, "TutorialNextButtonPressed");
    EXPECT_EQ(image.sprite, three);
    EXPECT_FALSE(next.activeSelf());
    EXPECT_TRUE(finish.activeSelf());
}

TEST_F(LevelStartTest, TheLevelTimerRunsOnlyWhileTheRunIsOnAndNotPaused) {
    Run(0.3f);
    EXPECT_FLOAT_EQ(controller->currentTime, 60) << "before the run begins";
    StartRun();
    float t = controller->currentTime;
    Run(1);
    // The tolerance of 0.02 s is a little more than one frame of 1/60 s.
    EXPECT_NEAR(t - controller->currentTime, 1, 0.02);
    GameManager::gamePaused = true;
    t = controller->currentTime;
    Touch(0.1f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(controller->currentTime, t);
    EXPECT_FALSE(script->jump);
    EXPECT_TRUE(script->isGrounded) << "a touch while paused does not jump";
    GameManager::gamePaused = false;
    // Three frames' worth of time. The six frames of Run(0.1f) carry it past zero, which must stop
    // the timer.
    controller->currentTime = 0.05f;
    Run(0.1f);
    EXPECT_TRUE(controller->timerStop);
}

// Some time left, however little, earns 500; exactly zero already counts as too late and earns
// 100, as does a negative rest.
TEST_F(LevelStartTest, TheTimeBonusDependsOnTheTimeLeft) {
    struct Case {
        float timeLeft;
        int bonus;
    };
    const Case cases[] = {{5, 500}, {0.01f, 500}, {0, 100}, {-0.5f, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeLeft);
        Rebuild();
        StartRun();
        // A score other than zero shows that the bonus is added and does not replace it: 120
        // becomes 620 or 220.
        controller->ShowScore(120);
        // No tick may come between this line and ShowTimerPanel. One frame takes about 0.017 s and
        // would turn the 0.01 case into a negative rest with the smaller bonus.
        controller->currentTime = c.timeLeft;
        controller->ShowTimerPanel();
        EXPECT_TRUE(controller->timerStop);
        EXPECT_EQ(timerPanel->GetComponent<engine::Text>()->text, std::to_string(c.bonus) + " BONUS TIME!");
        EXPECT_EQ(Report()["timeBonus"], c.bonus);
        EXPECT_EQ(ScoreText(), "120") << "the score rises when the banner arrives";
        // Time for the banner to slide from y = -529 to -300; the score text changes once it is
        // there.
        Run(0.2f);
        EXPECT_EQ(ScoreText(), std::to_string(120 + c.bonus));
        EXPECT_EQ(controller->score, 120 + c.bonus);
        EXPECT_NEAR(timerPanel->transform().LocalPosition().y, -300, 1e-3);
        Run(2.2f);  // "FadePanel" after 2 s puts the banner away
        EXPECT_NEAR(timerPanel->transform().LocalPosition().y, -529, 1e-3);
    }
}

TEST_F(LevelStartTest, ATouchOnAHudButtonDoesNotJumpAndAReleaseAnywhereEndsTheJump) {
    struct Case {
        bool byFinger;
    };
    for (Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.byFinger ? "finger" : "pointer");
        Rebuild();
        // Selects whether the controller listens to fingers or to the pointer. Set after Rebuild,
        // because SetUp resets GameManager.
        GameManager::forEnablingTouchControl = c.byFinger;
        MiddleButton();
        StartRun();
        auto press = [&](float x, float y) {
            if (c.byFinger)
                input->InjectFingerDown(0, x, y);
            else
                input->InjectPointerDown(x, y);
            // One frame per event, so that the game sees the press and the release separately.
            engine->Tick(1.0f / 60);
        };
        auto release = [&](float x, float y) {
            if (c.byFinger)
                input->InjectFingerUp(0, x, y);
            else
                input->InjectPointerUp(x, y);
            engine->Tick(1.0f / 60);
        };
        press(850, 480);  // on the button
        EXPECT_FALSE(script->jump);
        // Gives a late jump time to show before the character is checked to be still on the
        // ground.
        Run(0.2f);
        EXPECT_TRUE(script->isGrounded);
        release(850, 480);
        press(100, 100);  // on the play field
        // Either flag counts. A frame of 1/60 s is shorter than the 0.02 s physics step, so the
        // check does not depend on how far the jump has got.
        EXPECT_TRUE(script->jump || script->isJumping);
        release(850, 480);  // released over the button: the jump still ends
        EXPECT_FALSE(script->jump);
        EXPECT_FALSE(script->isJumping);
    }
}

// The bonus has to enter the character's score as well as the controller's: 10 + 500 + 10 = 520 in
// both. A character score without it would make the second coin show 20.
TEST_F(LevelStartTest, ACoinTakenAfterTheBonusBannerKeepsTheBonusInTheScore) {
    StartRun();
    Take("coin", "Coin");
    EXPECT_EQ(ScoreText(), "10");
    // Nearly all of the 60 s are left, so this is the bonus of 500.
    controller->ShowTimerPanel();
    Run(0.2f);
    EXPECT_EQ(ScoreText(), "510");
    Take("coin", "Coin");
    EXPECT_EQ(ScoreText(), "520");
    EXPECT_EQ(controller->score, 520) << "the score that results and stars read";
    EXPECT_EQ(script->score, 520);
}

TEST_F(LevelStartTest, JumpKeysJumpWhereverThePointerRestsButNotWhileAPopUpIsUp) {
    for (engine::KeyCode key :
         {engine::KeyCode::Space, engine::KeyCode::UpArrow, engine::KeyCode::JoystickButton0}) {
        SCOPED_TRACE(static_cast<int>(key));
        Rebuild();
        MiddleButton();
        engine::GameObject& popUp = Make("GameOverPopUp", &hud->transform());
        popUp.AddComponent<engine::RectTransform>().sizeDelta = {800, 600};
        popUp.AddComponent<engine::Image>();
        popUp.SetActive(false);
        // Linked before StartRun and still inactive, so the first half of the case runs with no
        // popup up.
        controller->gameOverPopUp = popUp.AddComponent<GameOverPopUp>().SelfRef<GameOverPopUp>();
        StartRun();
        input->InjectPointerMove(850, 480);  // the pointer rests on the HUD button
        engine->Tick(1.0f / 60);
        // Guards the premise: without the pointer over the button, the jump below would prove
        // nothing. The tick before it lets the UI take in the pointer's new position.
        ASSERT_TRUE(engine::UI::IsPointerOverGameObject());
        input->InjectKeyDown(key);
        engine->Tick(1.0f / 60);
        EXPECT_TRUE(script->jump || script->isJumping) << "a key is no pointer";
        Run(0.1f);
        // The ground's top is at y = 0 (centre -0.5, height 1), so a height above 0.5 is a real
        // jump.
        EXPECT_GT(character->transform().Position().y, 0.5f);
        input->InjectKeyUp(key);
        // The character must stand again before the popup part, so that the popup alone can be
        // what stops the next jump.
        ASSERT_TRUE(Land());
        // With a popup up, the key does nothing.
        popUp.SetActive(true);
        input->InjectKeyDown(key);
        engine->Tick(1.0f / 60);
        EXPECT_FALSE(script->jump);
        input->InjectKeyUp(key);
        engine->Tick(1.0f / 60);
    }
}

// The collected object's name picks the icon, and its sprite's name tells a star from a honey pot
// and gives the pot's colour. In the "Elsewhere" case no icon has that name, so no icon lights and
// no flag is set, yet the score and the report still count it.
TEST_F(LevelStartTest, ACollectedStarLightsItsIconAndHoneyPotsSetTheirFlag) {
    struct Case {
        const char* name;
        const char* sprite;
        bool yellow, red;
        bool lit;
    };
    const Case cases[] = {{"Star1", "star", false, false, true},
                          {"HoneyPotYellow", "yellowHoneyPot", true, false, true},
                          {"HoneyPotRed", "redHoneyPot", false, true, true},
                          {"Elsewhere", "redHoneyPot", false, false, false}};  // no icon: nothing at all
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rebuild();
        engine::GameObject& panel = Make("StarPanel", &hud->transform());
        // These point into the current scene and are filled anew after each Rebuild.
        engine::Image* icons[3];
        const char* names[] = {"Star1", "HoneyPotYellow", "HoneyPotRed"};
        for (int i = 0; i < 3; ++i) {
            icons[i] = &Make(names[i], &panel.transform()).AddComponent<engine::Image>();
            icons[i]->color.a = 0.3f;
        }
        // Must be set before StartRun, as the controller's star list is filled from this panel's
        // icons by the time the run is on.
        controller->starPanel = panel.SelfRef();
        StartRun();
        ASSERT_EQ(controller->star.size(), 3u);
        engine::GameObject& collected = Box(c.name, "star", kPickupLayer, {-30, 5}, {0.3f, 0.3f}, true);
        collected.AddComponent<engine::SpriteRenderer>().sprite = Picture(c.sprite);
        script->OnTriggerEnter2D(*collected.GetComponent<engine::Collider2D>());
        // Lets the icon's animation finish: a lit icon ends at full alpha and scale 0.3, the
        // others keep alpha 0.3 and scale 1.
        Run(0.5f);
        EXPECT_EQ(script->score, 200);
        EXPECT_EQ(GameManager::yellowHoneyPotFoundInLevel, c.yellow);
        EXPECT_EQ(GameManager::redHoneyPotFoundInLevel, c.red);
        EXPECT_FALSE(GameManager::blueHoneyPotFoundInLevel);
        // Decided by the sprite alone, so the red pot named "Elsewhere" is expected in the honey
        // pot count even though its flag stays false.
        bool pot = std::string(c.sprite) != "star";
        EXPECT_EQ(Report()["honeyPots"], pot ? 1 : 0);
        EXPECT_EQ(Report()["stars"], pot ? 0 : 1);
        for (int i = 0; i < 3; ++i) {
            bool lit = c.lit && std::string(names[i]) == c.name;
            EXPECT_FLOAT_EQ(icons[i]->color.a, lit ? 1.0f : 0.3f) << names[i];
            EXPECT_NEAR(icons[i]->transform().LocalScale().x, lit ? 0.3f : 1.0f, 1e-4) << names[i];
        }
    }
}

}  // namespace
}  // namespace game::testing
