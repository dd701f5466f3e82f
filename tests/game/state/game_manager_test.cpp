// The game-wide state's type initialisation and the first-launch clearing.
#include <gtest/gtest.h>

#include "game/state/game_manager.h"

namespace game {
namespace {

// Reads the statics straight after a reset. The array lengths follow two counts: the arrays per
// stage get 2 entries and those per level get 10. The save tests index up to stage 1 and level 9
// on the strength of this.
TEST(GameManagerTest, TypeInitialisationGivesTheDefaultsAndArraysSizedByTheCounts) {
    GameManager::ResetToTypeInitialisation();
    EXPECT_TRUE(GameManager::musicState);
    EXPECT_TRUE(GameManager::soundState);
    EXPECT_FALSE(GameManager::gamePaused);
    EXPECT_FLOAT_EQ(GameManager::cameraAspect, 1.7708334f);
    EXPECT_FLOAT_EQ(GameManager::gameSpeed, 0.35f);
    EXPECT_EQ(GameManager::latestStageUnlocked, 1);
    EXPECT_EQ(GameManager::isStageActive.size(), 2u);
    EXPECT_EQ(GameManager::totalNumberOfLevelsUnlockedOfEachStage.size(), 2u);
    EXPECT_EQ(GameManager::starsObtainedInEachLevel.size(), 10u);
    EXPECT_EQ(GameManager::isRedHoneyPotFound.size(), 10u);
    EXPECT_EQ(GameManager::stage, "");
}

// Each field is first given a value that differs from its default, so a field the reset forgot
// would fail its check.
TEST(GameManagerTest, ResetLeavesNothingOfTheLastRunBehind) {
    GameManager::selectedLevel = 6;
    GameManager::stageName = "Stage 2";
    GameManager::gameSpeed = 0.1f;
    GameManager::totalNumberOfLevels = 4;
    // Shortened to 4 entries on purpose: the reset has to restore the length of 10 as well as the
    // false values.
    GameManager::isRedHoneyPotFound.assign(4, true);
    GameManager::replayButtonPressed = true;
    GameManager::ResetToTypeInitialisation();
    // A newly built state serves as the reference, so this check follows the default of
    // selectedLevel if that ever changes.
    const GameManagerState fresh;
    EXPECT_EQ(GameManager::selectedLevel, fresh.selectedLevel);
    EXPECT_EQ(GameManager::stageName, "");
    EXPECT_FLOAT_EQ(GameManager::gameSpeed, 0.35f);
    EXPECT_EQ(GameManager::totalNumberOfLevels, 10);
    EXPECT_EQ(GameManager::isRedHoneyPotFound, std::vector<bool>(10, false));
    EXPECT_FALSE(GameManager::replayButtonPressed);
    // The names the game uses are the state's own fields.
    EXPECT_EQ(&GameManager::gameSpeed, &GameManager::state.gameSpeed);
}

// One entry in four of the arrays is set, two of them at the last index, so a loop that stops one
// short would show. selectedLevel and the yellow flag are plain fields and must survive.
TEST(GameManagerTest, InitializeArraysClearsTheEightArraysAndNothingElse) {
    GameManager::ResetToTypeInitialisation();
    GameManager::isStageActive[1] = true;
    GameManager::totalNumberOfStars[0] = 9;
    GameManager::starsObtainedInEachLevel[9] = 3;
    GameManager::isBlueHoneyPotFound[4] = true;
    GameManager::selectedLevel = 6;
    GameManager::yellowHoneyPotFoundInLevel = true;
    // Called on a temporary object, which works because the arrays it clears are static and shared
    // by all instances.
    GameManager().InitializeArrays();
    EXPECT_FALSE(GameManager::isStageActive[1]);
    EXPECT_EQ(GameManager::totalNumberOfStars[0], 0);
    EXPECT_EQ(GameManager::starsObtainedInEachLevel[9], 0);
    EXPECT_FALSE(GameManager::isBlueHoneyPotFound[4]);
    EXPECT_EQ(GameManager::selectedLevel, 6);
    EXPECT_TRUE(GameManager::yellowHoneyPotFoundInLevel);
}

}  // namespace
}  // namespace game
