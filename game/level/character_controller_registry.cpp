// The level controller's fields and named methods, as content and named delayed calls see them.
#include "engine/core/registry.h"
#include "engine/fx/particle_system.h"
#include "engine/ui/image.h"
#include "game/level/character_controller_script.h"
#include "game/level/completion_pop_up.h"
#include "game/level/experience_bar.h"
#include "game/level/game_over_pop_up.h"
#include "game/level/ghost_run.h"
#include "game/level/honey_pot_pop_up.h"
#include "game/level/hud_panel.h"
#include "game/level/level_up_pop_up.h"
#include "game/level/tutorial_panel.h"

namespace game {

// Binds string names to the controller's members, so that scene content can fill the fields and
// buttons or Invoke can reach the methods by name. The strings are a contract the compiler does
// not check: WaitForHoneyPotPopUpToDiasable, for example, is started with Invoke after the
// honey-pot summary and itself queues ProceedToNextScreen, so a changed spelling, even of an odd
// one, must change here, at each Invoke and in the content together. Run-time state such as score,
// coins and allStars is left unbound, as are steps called directly in C++, such as
// SaveCompletedRun and FinishPopUp.
BRAMBLE_COMPONENT(CharacterControllerScript) {
    using C = CharacterControllerScript;
    // Level content.
    r.Field("character", &C::character)
        .Field("stageLevels", &C::stageLevels)
        .Field("levelMaps", &C::levelMaps)
        .Field("levelTimer", &C::levelTimer)
        .Field("totalLevelScore", &C::totalLevelScore)
        .Field("coinX2", &C::coinX2)
        .Field("speedBoostPrefab", &C::speedBoostPrefab)
        .Field("convertCount", &C::convertCount)
        .Field("levelText", &C::levelText);
    // Camera bounds.
    r.Field("cameraMinX", &C::cameraMinX)
        .Field("cameraMaxX", &C::cameraMaxX)
        .Field("cameraMaxY", &C::cameraMaxY)
        .Field("cameraMinY", &C::cameraMinY);
    // Score values and time bonus.
    r.Field("scoreForGettingEachCoin", &C::scoreForGettingEachCoin)
        .Field("scoreForGettingLargeCoin", &C::scoreForGettingLargeCoin)
        .Field("scoreForHittingEachEnemy", &C::scoreForHittingEachEnemy)
        .Field("scoreForGettingEachStar", &C::scoreForGettingEachStar)
        .Field("scoreForGettingEachBosster", &C::scoreForGettingEachBosster)
        .Field("scoreForGettingEachPowerUp", &C::scoreForGettingEachPowerUp)
        .Field("scoreForDestroyingObstacles", &C::scoreForDestroyingObstacles)
        .Field("scoreForPopingEachBalloon", &C::scoreForPopingEachBalloon)
        .Field("timeBonusForCompletingWithinTime", &C::timeBonusForCompletingWithinTime)
        .Field("timeBonusForCompletingOutsideTime", &C::timeBonusForCompletingOutsideTime);
    // HUD and popups.
    r.Field("hud", &C::hud)
        .Field("ghost", &C::ghost)
        .Field("starPanel", &C::starPanel)
        .Field("coinsPanel", &C::coinsPanel)
        .Field("scorePanel", &C::scorePanel)
        .Field("settingButton", &C::settingButton)
        .Field("powerUpImage", &C::powerUpImage)
        .Field("timerPanel", &C::timerPanel)
        .Field("bgImage", &C::bgImage)
        .Field("completionPopUp", &C::completionPopUp)
        .Field("gameOverPopUp", &C::gameOverPopUp)
        .Field("honeyPotPopUp", &C::honeyPotPopUp)
        .Field("levelUpPopUp", &C::levelUpPopUp)
        .Field("experienceBar", &C::experienceBar)
        .Field("store", &C::store)
        .Field("levelCompleteSprite", &C::levelCompleteSprite)
        .Field("stageCompleteSprite", &C::stageCompleteSprite);
    // Unlock tables and announcement sprites.
    r.Field("characterArray", &C::characterArray)
        .Field("itemArray", &C::itemArray)
        .Field("magnetSprite", &C::magnetSprite)
        .Field("bigPotionSprite", &C::bigPotionSprite)
        .Field("fireballSprite", &C::fireballSprite)
        .Field("luckyBlastSprite", &C::luckyBlastSprite)
        .Field("speedBoostSprite", &C::speedBoostSprite)
        .Field("coinSprite", &C::coinSprite);
    // Loading panel and tutorial.
    r.Field("loadingScene", &C::loadingScene)
        .Field("loadingText", &C::loadingText)
        .Field("loadingAdText", &C::loadingAdText)
        .Field("loadingBar", &C::loadingBar)
        .Field("tutorialObject", &C::tutorialObject)
        .Field("tutorialSprite", &C::tutorialSprite);
    // Sounds.
    r.Field("timeTickSound", &C::timeTickSound)
        .Field("cannonBlastSound", &C::cannonBlastSound)
        .Field("springBlastSound", &C::springBlastSound)
        .Field("obstacleBreakSound", &C::obstacleBreakSound)
        .Field("levelCompleteSound", &C::levelCompleteSound)
        .Field("honeyPotAchievementSound", &C::honeyPotAchievementSound)
        .Field("honeyPotCompleteSound", &C::honeyPotCompleteSound)
        .Field("starAchievementSound", &C::starAchievementSound)
        .Field("stageCompleteSound", &C::stageCompleteSound)
        .Field("experienceGainSound", &C::experienceGainSound)
        .Field("levelUpSound", &C::levelUpSound)
        .Field("itemUnlockSound", &C::itemUnlockSound)
        .Field("endCompleteSound", &C::endCompleteSound);
    // Particle effects and other content.
    r.Field("experienceFillPS", &C::experienceFillPS)
        .Field("hitPS", &C::hitPS)
        .Field("obstacleBreakPS", &C::obstacleBreakPS)
        .Field("cannonBlastPS", &C::cannonBlastPS)
        .Field("springBlastPS", &C::springBlastPS)
        .Field("stageCompletePS", &C::stageCompletePS)
        .Field("skipButton", &C::skipButton)
        .Field("storeButton", &C::storeButton)
        .Field("cameraWork", &C::cameraWork)
        .Field("maxExperienceLevel", &C::maxExperienceLevel)
        .Field("maxPercentage", &C::maxPercentage);
    // Buttons and named delayed calls.
    r.Method("TutorialNextButtonPressed", &C::TutorialNextButtonPressed)
        .Method("FinishButtonPressed", &C::FinishButtonPressed)
        .Method("FadePanel", &C::FadePanel)
        .Method("AnimatePowerUpImage", &C::AnimatePowerUpImage)
        .Method("DonotAnimatePowerUpImage", &C::DonotAnimatePowerUpImage)
        .Method("DontShowPowerUp", &C::DontShowPowerUp)
        .Method("TurnOnTimerSound", &C::TurnOnTimerSound)
        .Method("ShowTimerPanel", &C::ShowTimerPanel)
        .Method("ShowCompletionPopUp", &C::ShowCompletionPopUp)
        .Method("ShowGameOverPopUp", &C::ShowGameOverPopUp)
        .Method("ShowScore", &C::ShowScore)
        .Method("ShowCoinsCollect", &C::ShowCoinsCollect)
        .Method("ChangeOstaclesCollidersToTriggers", &C::ChangeOstaclesCollidersToTriggers);
    // The results, experience and game-over chains and their buttons.
    r.Method("WaitForTime", &C::WaitForTime)
        .Method("WaitForTime1", &C::WaitForTime1)
        .Method("ShowHoneyPotPopUp", &C::ShowHoneyPotPopUp)
        .Method("WaitForHoneyPotPopUpToDiasable", &C::WaitForHoneyPotPopUpToDiasable)
        .Method("ProceedToNextScreen", &C::ProceedToNextScreen)
        .Method("CompletionPopUpButtonPressed", &C::CompletionPopUpButtonPressed)
        .Method("UpdateInfo", &C::UpdateInfo)
        .Method("ReplayPressed", &C::ReplayPressed)
        .Method("NextButtonPressed", &C::NextButtonPressed)
        .Method("LevelUp", &C::LevelUp)
        .Method("ActivateButtons", &C::ActivateButtons)
        .Method("DeactivateButtons", &C::DeactivateButtons)
        .Method("SkipButtonPressed", &C::SkipButtonPressed)
        .Method("StoreButtonPressed", &C::StoreButtonPressed)
        .Method("StoreClosed", &C::StoreClosed);
}

}  // namespace game
