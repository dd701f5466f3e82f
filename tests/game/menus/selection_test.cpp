// The real stage and level selection screens: first-run save, drawing from the save file, locked
// stages that cannot be pressed, and the level buttons opened and decorated by the stage's
// progress key.
#include "engine/prefs/prefs.h"
#include "game/menus/level_selection_script.h"
#include "game/menus/loading_scene.h"
#include "game/menus/main_selection_script.h"
#include "game/menus/scene_numbers.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

constexpr const char* kHills = "/Stage Canvas/Stages/Hills";
constexpr const char* kCave = "/Stage Canvas/Stages/Honey Cave";

// Each test puts its state in place first (save file, prefs, GameManager statics) and opens a
// screen afterwards, because the screens pick that state up as they start.
class SelectionTest : public MenuTest {
  protected:
    void OpenStages() {
        Open(std::string(kSceneNames[kMainSelectionScene]));
        // One frame lets the scene's start work run, so labels, locks and buttons are set before a
        // test reads them.
        engine->Tick(1.0f / 60);
    }
    void OpenLevels() {
        Open(std::string(kSceneNames[kLevelSelectionScene]));
        engine->Tick(1.0f / 60);
    }
    /// A save file as the game writes it: stage 0 open with `stars` stars in level 0.
    void SaveFile(int stars, bool secondStageOpen = false) {
        // SaveDataOfObject receives just a stage index, so the stars and open flags must already
        // be in the GameManager statics when it is called.
        FileSaveAndLoad save;
        save.LoadDataOfStage();
        GameManager::isStageActive[0] = true;
        GameManager::isStageActive[1] = secondStageOpen;
        GameManager::currentlevelNum = 0;
        GameManager::starsObtainedInLevel = stars;
        save.SaveDataOfObject(0);
        if (secondStageOpen) save.SaveDataOfObject(1);
        // Both in-memory copies are dropped here, the statics and myStageData. Whatever a screen
        // shows afterwards has to come from the file on disk.
        GameManager::ResetToTypeInitialisation();
        FileSaveAndLoad::myStageData.clear();
    }
    // The index counts from 0 but the object names count from 1: Level(2) is the path ending in
    // "Level 3".
    std::string Level(int i) { return "/Level Canvas/Levels/Level " + std::to_string(i + 1); }
    engine::Sprite* Picture(const std::string& path) { return Get<engine::Image>(path).sprite.get(); }
    // Pictures are compared by address, not by content, so this relies on Load handing out the
    // same sprite object that the scene holds. The pointer is compared and not followed.
    static engine::Sprite* SpriteNamed(const std::string& name) {
        return engine::Assets::Load<engine::Sprite>(name).get();
    }
};

TEST_F(SelectionTest, TheFirstVisitWritesTheFileWithoutDrawingAndTheNextShowsStageOneOpen) {
    OpenStages();
    EXPECT_TRUE(std::filesystem::exists(data / "BrambleDashSaveData.dat"));
    EXPECT_TRUE(GameManager::isStageActive[0]);
    // The first visit left stage 0 open in memory. Resetting the statics means the second visit
    // can show it open only by reading what the first one wrote.
    GameManager::ResetToTypeInitialisation();
    OpenStages();
    EXPECT_FALSE(At(std::string(kHills) + "/Lock").activeSelf());
    // 30 is ten levels with three stars each.
    EXPECT_EQ(TextOf(std::string(kHills) + "/Star Band/Stars"), "0/30");
    EXPECT_EQ(TextOf("/Stage Canvas/Total Panel/Total"), "Total 0");
    // Stage 2 is still locked: its lock stays and a click on it chooses nothing.
    EXPECT_TRUE(At(std::string(kCave) + "/Lock").activeSelf());
    // A chosen stage would record its name and lock the Hills button, so an empty stageName and a
    // pressable Hills together show that the click did nothing.
    Click(kCave);
    EXPECT_EQ(GameManager::stageName, "");
    EXPECT_TRUE(Get<engine::Button>(kHills).interactable);
    EXPECT_EQ(engine->ActiveScene().name(), kSceneNames[kMainSelectionScene]);
}

TEST_F(SelectionTest, OpenStagesShowTheirPictureAndStarsAndAddToTheTotal) {
    SaveFile(2, true);
    OpenStages();
    EXPECT_EQ(TextOf(std::string(kHills) + "/Star Band/Stars"), "2/30");
    // SaveFile(2, true) sets the star count once and then saves both stages, yet only Hills may
    // show the 2. The total is therefore 2 and not 4.
    EXPECT_EQ(TextOf(std::string(kCave) + "/Star Band/Stars"), "0/30");
    EXPECT_FALSE(At(std::string(kCave) + "/Lock").activeSelf());
    EXPECT_EQ(Picture(kCave), SpriteNamed("stage_2"));
    EXPECT_EQ(TextOf("/Stage Canvas/Total Panel/Total"), "Total 2");
}

TEST_F(SelectionTest, ChoosingHillsRecordsTheStageAndItsKeysAndLocksTheScreen) {
    SaveFile(0);
    OpenStages();
    Click(kHills);
    EXPECT_EQ(GameManager::selectedStage, 0);
    EXPECT_EQ(GameManager::stageName, "Hills");
    EXPECT_EQ(GameManager::stage, "Hills0");
    EXPECT_FALSE(Get<engine::Button>(kHills).interactable);
    EXPECT_FALSE(Get<engine::Button>("/Stage Canvas/Settings Button").interactable);
    // The stage does not open its target directly. The loading scene becomes active first, and
    // SceneNumber tells which scene it leads to.
    EXPECT_TRUE(RunUntilScene("LoadingScene", 1.7f));
    EXPECT_EQ(LoadingScene::SceneNumber, kLevelSelectionScene);
}

TEST_F(SelectionTest, LevelsOpenUpToTheProgressKeyAndTheCompletedOnesAreDecorated) {
    SaveFile(0);
    struct Case {
        // The key counts completed levels. With key 3, levels 0 to 2 are decorated and level 3 is
        // open but bare, so four are open. With key 10 the rule would open an eleventh, so the
        // count stops at 10.
        int key;
        int open, decorated;
    } cases[] = {{0, 1, 0}, {3, 4, 3}, {10, 10, 10}};
    for (const Case& c : cases) {
        engine::Prefs::SetInt("Hills", c.key);
        GameManager::stageName = "Hills";
        OpenLevels();
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(Get<engine::Button>(Level(i)).interactable, i < c.open)
                << "key " << c.key << " level " << i;
            EXPECT_EQ(Picture(Level(i)), SpriteNamed(i < c.open ? "level_open" : "level_locked"));
            EXPECT_EQ(At(Level(i) + "/Stars").activeSelf(), i < c.decorated)
                << "key " << c.key << " level " << i;
            EXPECT_EQ(At(Level(i) + "/Honey Pots").activeSelf(), i < c.decorated);
        }
        // The total follows the stars in the save file, here 0, and not the progress key, so it
        // stays "0" even with key 10.
        EXPECT_EQ(TextOf("/Level Canvas/Star Panel/Total"), "0");
    }
}

TEST_F(SelectionTest, ALevelWithTwoStarsAndTheBluePotShowsExactlyThose) {
    SaveFile(2);
    engine::Prefs::SetInt("Hills", 1);
    GameManager::stageName = "Hills";
    {
        // Level 0 of stage 0 also found the blue honey pot.
        FileSaveAndLoad save;
        // SaveFile cleared the memory, so the file is loaded again before the pot is added. The
        // star count is not set a second time, yet the two stars saved earlier must survive this
        // save.
        save.LoadDataOfStage();
        GameManager::isStageActive[0] = true;
        GameManager::blueHoneyPotFoundInLevel = true;
        save.SaveDataOfObject(0);
    }
    OpenLevels();
    const std::string l = Level(0);
    auto* full = SpriteNamed("icon_star_full");
    auto* empty = SpriteNamed("icon_star_empty");
    EXPECT_EQ(Picture(l + "/Stars/Star 1"), full);
    EXPECT_EQ(Picture(l + "/Stars/Star 2"), full);
    EXPECT_EQ(Picture(l + "/Stars/Star 3"), empty);
    auto* grey = SpriteNamed("icon_pot_empty");
    EXPECT_EQ(Picture(l + "/Honey Pots/Yellow"), grey);
    EXPECT_EQ(Picture(l + "/Honey Pots/Blue"), SpriteNamed("blueHoneyPot"));
    EXPECT_EQ(Picture(l + "/Honey Pots/Red"), grey);
    EXPECT_EQ(TextOf("/Level Canvas/Star Panel/Total"), "2");
    // The next level is open and bare.
    EXPECT_TRUE(Get<engine::Button>(Level(1)).interactable);
    EXPECT_FALSE(At(Level(1) + "/Stars").activeSelf());
}

TEST_F(SelectionTest, WithoutASaveFileTheLevelSelectionSaysSoAndDrawsNothing) {
    // Key 3 would open four levels if a save file existed. Without one, all ten must stay locked,
    // so the key alone opens nothing.
    engine::Prefs::SetInt("Hills", 3);
    GameManager::stageName = "Hills";
    engine::Log::BeginCapture();
    OpenLevels();
    EXPECT_TRUE(engine::Log::Saw("Level File Not Loaded"));
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(Get<engine::Button>(Level(i)).interactable) << i;
}

TEST_F(SelectionTest, ALevelButtonRecordsTheLevelLocksTheScreenAndStartsTheLevelScene) {
    SaveFile(0);
    engine::Prefs::SetInt("Hills", 3);
    GameManager::stageName = "Hills";
    OpenLevels();
    // Key 3 opens indices 0 to 3, so index 2 can be pressed. The recorded level is the index from
    // 0, not the number in the button's name.
    Click(Level(2));
    EXPECT_EQ(GameManager::selectedLevel, 2);
    EXPECT_FALSE(Get<engine::Button>(Level(0)).interactable);
    EXPECT_FALSE(Get<engine::Button>("/Level Canvas/Settings Button").interactable);
    EXPECT_TRUE(RunUntilScene("LoadingScene", 1.7f));
    EXPECT_EQ(LoadingScene::SceneNumber, kLevelScene);
}

}  // namespace
}  // namespace game::testing
