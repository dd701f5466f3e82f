#include "game/state/game_manager.h"

#include <algorithm>

#include "engine/core/registry.h"

namespace game {
void GameManager::ResetToTypeInitialisation() {
    showAds = false;
    rateUsActive = false;
    mobAdsInitialized = false;
    isBannerHide = false;
    showBanner = false;
    showPopUp = false;
    gamePaused = false;
    musicState = true;
    soundState = true;
    replayButtonPressed = false;
    nextButtonPressed = false;
    forEnablingTouchControl = false;
    cameraAspect = 1.7708334f;
    gameSpeed = 0.35f;
    bgMusicVolume = 1.0f;
    totalNumberOfStages = 2;
    totalNumberOfLevels = 10;
    const auto stages = static_cast<size_t>(totalNumberOfStages);
    isStageActive.assign(stages, false);
    totalNumberOfStars.assign(stages, 0);
    totalNumberOfHoneyPots.assign(stages, 0);
    totalNumberOfLevelsUnlockedOfEachStage.assign(stages, 0);
    latestStageUnlocked = 1;
    selectedStage = 0;
    stageName.clear();
    stage.clear();
    selectedLevel = 0;
    currentlevelNum = 0;
    numOfLevelsUnlocked = 0;
    starsObtainedInLevel = 0;
    allHoneyPotFoundInLevel = false;
    yellowHoneyPotFoundInLevel = false;
    blueHoneyPotFoundInLevel = false;
    redHoneyPotFoundInLevel = false;
    const auto levels = static_cast<size_t>(totalNumberOfLevels);
    starsObtainedInEachLevel.assign(levels, 0);
    isYellowHoneyPotFound.assign(levels, false);
    isBlueHoneyPotFound.assign(levels, false);
    isRedHoneyPotFound.assign(levels, false);
    sceneName.clear();
    tutorialNumber = 0;
}

void GameManager::InitializeArrays() {
    auto clear = [](auto& v, auto zero, int count) {
        for (int i = 0; i < count && i < static_cast<int>(v.size()); ++i) v[static_cast<size_t>(i)] = zero;
    };
    clear(isStageActive, false, totalNumberOfStages);
    clear(totalNumberOfStars, 0, totalNumberOfStages);
    clear(totalNumberOfHoneyPots, 0, totalNumberOfStages);
    clear(totalNumberOfLevelsUnlockedOfEachStage, 0, totalNumberOfStages);
    clear(starsObtainedInEachLevel, 0, totalNumberOfLevels);
    clear(isYellowHoneyPotFound, false, totalNumberOfLevels);
    clear(isBlueHoneyPotFound, false, totalNumberOfLevels);
    clear(isRedHoneyPotFound, false, totalNumberOfLevels);
}

BRAMBLE_COMPONENT(GameManager) {
    r.Method("InitializeArrays", &GameManager::InitializeArrays);
}

}  // namespace game
