// The end of the results: the run's result kept as soon as it is decided (stars, honey pots,
// first completion, the save file), the banner, the all-stars badge and the result buttons, which
// then only move on.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/run_report.h"
#include "engine/fx/particle_system.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/level/character_controller_script.h"
#include "game/level/completion_pop_up.h"
#include "game/level/popup_steps.h"
#include "game/menus/loading_scene.h"
#include "game/menus/scene_numbers.h"
#include "game/state/file_save_and_load.h"
#include "game/state/game_manager.h"
#include "game/state/pref_keys.h"

namespace game {

using popup_steps::PlayEffect;

namespace {

// Saves stage `stage` through the shared save component (or one of its own when the scene has
// none: the records are process-wide either way).
void SaveStage(int stage) {
    if (auto* save = FileSaveAndLoad::instance.get()) {
        save->SaveDataOfObject(stage);
    } else {
        FileSaveAndLoad own;
        own.SaveDataOfObject(stage);
    }
}

// Opens the stage after `stage` in the game-wide state and in its record, so that the next save
// writes its open flag in the same file as the result that opened it.
void OpenNextStage(int stage) {
    const int next = stage + 1;
    if (next < 0 || static_cast<size_t>(next) >= GameManager::isStageActive.size()) return;
    GameManager::isStageActive[static_cast<size_t>(next)] = true;
    if (FileSaveAndLoad::myStageData.empty()) FileSaveAndLoad{}.InitilizeArray();
    if (static_cast<size_t>(next) < FileSaveAndLoad::myStageData.size())
        FileSaveAndLoad::myStageData[static_cast<size_t>(next)].currentStageActive = true;
}

}  // namespace

void CharacterControllerScript::FinishPopUp(CompletionPopUp& tmp) {
    // 1. The finish effects: a stage's last level at its first finish gets the stage banner.
    std::shared_ptr<engine::AudioClip> sound;
    engine::ParticleSystem* effect = nullptr;
    std::string banner = "level";
    // The stage key as it was before this run's result was kept (which marks a first finish).
    if (!resultSaved_) SaveCompletedRun();
    if (GameManager::currentlevelNum != GameManager::totalNumberOfLevels - 1) {
        sound = stageCompleteSound;
    } else {
        const int finished = stageKeyBefore_;
        if (finished == 0) {
            if (tmp.banner) tmp.banner->sprite = stageCompleteSprite;
            sound = endCompleteSound;
            effect = stageCompletePS.get();
            banner = "stage";
        } else if (finished == 1) {
            if (tmp.banner) tmp.banner->sprite = levelCompleteSprite;
            sound = stageCompleteSound;
        } else {
            banner = "unchanged";
        }
    }
    Results()["banner"] = banner;

    auto self = SelfRef<CharacterControllerScript>();
    // 5. The buttons fade in together; they are pressable once the last has.
    auto buttonsIn = [self] {
        auto* c = self.get();
        CompletionPopUp* popup = c ? c->completionPopUp.get() : nullptr;
        if (!popup) return;
        auto ready = [self] {
            auto* controller = self.get();
            if (!controller || !controller->completionPopUp) return;
            controller->completionPopUp->SetButtonsInteractable(true);
            Results()["buttonsInteractable"] = true;
        };
        engine::Image* last = nullptr;
        for (auto& button : popup->buttons)
            if (button)
                if (auto* image = button->gameObject().GetComponent<engine::Image>()) last = image;
        if (!last) {
            ready();
            return;
        }
        for (auto& button : popup->buttons)
            if (button)
                if (auto* image = button->gameObject().GetComponent<engine::Image>()) {
                    auto handle = engine::Tween::Alpha(*image, 1, GameManager::gameSpeed);
                    if (image == last) handle.OnComplete(ready);
                }
    };
    // 3-4. The sound and effect, then the badge when all three stars were won, or as long a pause.
    auto afterBanner = [self, sound,
                        effectRef = effect ? effect->SelfRef<engine::ParticleSystem>()
                                           : engine::Ref<engine::ParticleSystem>(),
                        buttonsIn] {
        auto* c = self.get();
        CompletionPopUp* popup = c ? c->completionPopUp.get() : nullptr;
        if (!popup) return;
        if (sound) PlayEffect(sound);
        if (effectRef) effectRef->Play();
        engine::GameObject* badge = popup->badge.get();
        engine::Image* badgeImage = badge ? badge->GetComponent<engine::Image>() : nullptr;
        if (c->allStars && badge && badgeImage) {
            badge->SetActive(true);
            engine::Tween::Alpha(*badgeImage, 1, GameManager::gameSpeed).OnComplete([self, buttonsIn] {
                auto* controller = self.get();
                CompletionPopUp* shown = controller ? controller->completionPopUp.get() : nullptr;
                if (!shown) return;
                if (auto* anim = shown->badge ? shown->badge->GetComponent<engine::Animator>() : nullptr)
                    anim->SetEnabled(true);
                if (auto* ps = shown->badgePS.get()) ps->Play();
                buttonsIn();
            });
        } else {
            engine::Tween::Value(popup->gameObject(), 0, 1, GameManager::gameSpeed, [](float) {
            }).OnComplete(buttonsIn);
        }
    };
    // 2. The banner fades in.
    if (tmp.banner)
        engine::Tween::Alpha(*tmp.banner, 1, GameManager::gameSpeed).OnComplete(afterBanner);
    else
        afterBanner();
}

void CharacterControllerScript::SaveCompletedRun() {
    if (resultSaved_) return;
    resultSaved_ = true;
    // The reveal shows the pots found in the run; the save clears the game-wide flags.
    runPots_ = {GameManager::yellowHoneyPotFoundInLevel, GameManager::blueHoneyPotFoundInLevel,
                GameManager::redHoneyPotFoundInLevel};
    const int stars = StarsFor(score, totalScore);
    const bool lastLevel = GameManager::currentlevelNum == GameManager::totalNumberOfLevels - 1;
    stageKeyBefore_ = lastLevel ? engine::Prefs::GetInt(GameManager::stage) : 0;
    // The file first: the stars, the pots and, at a stage's first finish, the next stage's open
    // flag go in one write. The preference keys follow: a run cut between the two finds its level
    // not yet counted and counts it at its next finish, while a next stage already marked as
    // opened is always open in the file.
    GameManager::starsObtainedInLevel = stars;
    if (lastLevel && stageKeyBefore_ == 0) OpenNextStage(GameManager::selectedStage);
    SaveStage(GameManager::selectedStage);
    if (lastLevel && stageKeyBefore_ == 0) engine::Prefs::SetInt(GameManager::stage, 1);
    UpdateInfo();
    Results()["saved"] = true;
    engine::Log::Info("Result of level " + std::to_string(GameManager::selectedStage + 1) + "-" +
                      std::to_string(GameManager::currentlevelNum + 1) + " kept: " + std::to_string(stars) +
                      " stars, " + std::to_string(int(runPots_[0]) + int(runPots_[1]) + int(runPots_[2])) +
                      " honey pots");
}

void CharacterControllerScript::CompletionPopUpButtonPressed() {
    // Only the first press counts: the buttons lock at once. The result was kept when it was
    // decided; the press only moves on.
    if (resultRecorded_) return;
    resultRecorded_ = true;
    if (auto* popup = completionPopUp.get()) popup->SetButtonsInteractable(false);
    if (!resultSaved_) SaveCompletedRun();
    Results()["buttonPressed"] = true;
}

void CharacterControllerScript::UpdateInfo() {
    if (!levelMapObject) return;
    // A level's first completion marks it and opens the next level of the stage.
    const std::string& levelKey = levelMapObject->name;
    if (engine::Prefs::GetInt(levelKey) == 0) {
        engine::Prefs::SetInt(levelKey, 1);
        engine::Prefs::SetInt(GameManager::stageName, engine::Prefs::GetInt(GameManager::stageName) + 1);
        Results()["firstCompletion"] = true;
    }
}

void CharacterControllerScript::ReplayPressed() {
    GameManager::replayButtonPressed = true;
    Results()["pressed"] = "replay";
}

void CharacterControllerScript::NextButtonPressed() {
    GameManager::nextButtonPressed = true;
    int sceneNumber = kLevelScene;
    // After a stage's tenth level (or the last level the scene holds) the stage selection follows.
    const bool noMoreMaps = GameManager::currentlevelNum + 1 >= static_cast<int>(levelMaps.size());
    if (GameManager::currentlevelNum > 8 || noMoreMaps) {
        GameManager::nextButtonPressed = false;
        sceneNumber = kMainSelectionScene;
    } else {
        ++GameManager::currentlevelNum;
    }
    Results()["pressed"] = "next";
    StartCoroutine(NextScene(sceneNumber));
}

engine::Task CharacterControllerScript::NextScene(int sceneNumber) {
    co_await engine::WaitForSeconds{0.8f};
    popup_steps::Fade(1);
    co_await engine::WaitForSecondsRealtime{popup_steps::FadingTime()};
    Results()["leftTo"] = sceneNumber;
    LoadingScene::LoadScene(sceneNumber);
}

}  // namespace game
