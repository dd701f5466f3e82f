// A failed run: the game-over popup (coins and experience still count), its buttons, and the
// two buttons of an unlock announcement: Skip, and Store behind a short loading panel.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/run_report.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/ads/mob_ads_network.h"
#include "game/level/character_controller_script.h"
#include "game/level/completion_pop_up.h"
#include "game/level/experience_bar.h"
#include "game/level/game_over_pop_up.h"
#include "game/level/ghost_run.h"
#include "game/level/popup_steps.h"
#include "game/state/counts.h"
#include "game/state/file_save_and_load.h"
#include "game/state/game_manager.h"
#include "game/state/loading_bar.h"
#include "game/state/pref_keys.h"

namespace game {

using popup_steps::DimBackground;

namespace {

void SetActive(engine::GameObject* obj, bool on) {
    if (obj) obj->SetActive(on);
}

void SetInteractable(engine::GameObject* obj, bool on) {
    if (auto* button = obj ? obj->GetComponent<engine::Button>() : nullptr) button->interactable = on;
}

engine::Image* ImageOf(engine::GameObject* obj) {
    return obj ? obj->GetComponent<engine::Image>() : nullptr;
}

}  // namespace

void CharacterControllerScript::ShowGameOverPopUp() {
    if (auto* g = ghost.get()) {
        g->RunFailed();
        if (g->playingBack()) return;  // nothing is kept; the play-back goes back to the levels
    }
    if (GameManager::musicState)
        if (auto* music = BackgroundMusic()) {
            music->volume = 1;
            music->pitch = 0.5f;  // the music plays slowed down
        }
    HideHud();

    const int level = engine::Prefs::GetInt(keys::ExperienceLevel);
    const int before = engine::Prefs::GetInt(keys::TotalCoins);
    const int total = SaturatingAdd(before, coins);  // a failed run's coins count as well
    engine::Prefs::SetInt(keys::TotalCoins, total);
    if (auto* popup = gameOverPopUp.get()) {
        popup->SetResults(GameManager::selectedStage + 1, GameManager::currentlevelNum + 1, coins, total);
        if (auto* bar = popup->experienceBar.get()) bar->ShowLevel(level);
    }
    if (auto* bar = experienceBar.get()) bar->ShowLevel(level);
    engine::RunReport::Section("level")["gameOverPopUp"] = true;
    nlohmann::json& results = Results();
    results["totalCoinsBefore"] = before;
    results["totalCoins"] = total;
    // The honey pots found before the failure are kept at once, before the popup shows.
    SaveFailedRun();
    UpdateReport();

    // The level is covered; then the experience fills on the popup's own bar, or, when the run
    // will level up, on the separate bar with the popup hidden.
    DimBackground(bgImage.get(), 1, [self = SelfRef<CharacterControllerScript>()] {
        auto* c = self.get();
        if (!c) return;
        GameOverPopUp* popup = c->gameOverPopUp.get();
        const float xp = engine::Prefs::GetFloat(keys::Experience) + c->CalculateXp();
        if ((xp < 1 || c->AtTopLevel()) && popup && popup->experienceBar) {
            popup->Show();
            c->GetExperience(*popup->experienceBar);
        } else if (c->experienceBar) {
            c->hasLeveledUp = true;
            c->experienceBar->gameObject().SetActive(true);
            if (popup) popup->Hide();
            c->GetExperience(*c->experienceBar);
        } else {
            if (popup) popup->Show();
            c->ActivateButtons();
        }
    });
}

void CharacterControllerScript::ActivateButtons() {
    GameOverPopUp* popup = gameOverPopUp.get();
    if (!popup) return;
    // An unlock of a level reached in an earlier run that was cut short comes first; its Skip
    // comes back here.
    if (AnnounceDueUnlock()) return;
    if (hasLeveledUp) {
        // The popup's own bar shows the new level and the remainder without animation.
        popup->Show();
        if (auto* bar = popup->experienceBar.get()) {
            bar->ShowLevel(engine::Prefs::GetInt(keys::ExperienceLevel));
            bar->SetFill(engine::Prefs::GetFloat(keys::Experience));
        }
        hasLeveledUp = false;
    }
    auto ready = [self = SelfRef<CharacterControllerScript>()] {
        auto* c = self.get();
        if (!c || !c->gameOverPopUp) return;
        c->gameOverPopUp->SetButtonsInteractable(true);
        Results()["buttonsInteractable"] = true;
    };
    engine::Image* last = nullptr;
    for (auto& button : popup->buttons)
        if (auto* image = button ? ImageOf(&button->gameObject()) : nullptr) last = image;
    if (!last) {
        ready();
        return;
    }
    for (auto& button : popup->buttons)
        if (auto* image = button ? ImageOf(&button->gameObject()) : nullptr) {
            auto handle = engine::Tween::Alpha(*image, 1, GameManager::gameSpeed);
            if (image == last) handle.OnComplete(ready);
        }
}

void CharacterControllerScript::SaveFailedRun() {
    if (resultSaved_) return;
    resultSaved_ = true;
    GameManager::allHoneyPotFoundInLevel = false;
    GameManager::starsObtainedInLevel = 0;
    // No stars in the game-wide state: the save keeps the level's stars, and the honey pots found
    // before the failure are saved as found.
    if (auto* save = FileSaveAndLoad::instance.get()) {
        save->SaveDataOfObject(GameManager::selectedStage);
    } else {
        FileSaveAndLoad own;
        own.SaveDataOfObject(GameManager::selectedStage);
    }
    Results()["saved"] = true;
}

void CharacterControllerScript::DeactivateButtons() {
    if (resultRecorded_) return;  // only the first press counts
    resultRecorded_ = true;
    if (auto* popup = gameOverPopUp.get()) popup->SetButtonsInteractable(false);
    if (auto* music = BackgroundMusic()) music->pitch = 1;
    if (!resultSaved_) SaveFailedRun();
    Results()["buttonPressed"] = true;
}

void CharacterControllerScript::SkipButtonPressed() {
    SetActive(storeButton.get(), false);
    SetActive(skipButton.get(), false);
    if (auto* bar = ImageOf(loadingBar.get())) bar->fillAmount = 0;
    if (!unlockedItem) {
        ResumeAfterAnnouncement();
        return;
    }
    engine::Tween::Scale(*unlockedItem, 0, GameManager::gameSpeed)
        .OnComplete([self = SelfRef<CharacterControllerScript>()] {
            auto* c = self.get();
            if (!c) return;
            // The next unlock due, when one run brought several; then the flow resumes.
            if (!c->AnnounceDueUnlock()) c->ResumeAfterAnnouncement();
        });
}

void CharacterControllerScript::ResumeAfterAnnouncement() {
    if (gameComplete)
        WaitForTime1();  // the honey pots follow after 1 s
    else
        Invoke("ActivateButtons", 0.5f);
}

void CharacterControllerScript::StoreButtonPressed() {
    SetInteractable(storeButton.get(), false);
    SetInteractable(skipButton.get(), false);
    GameManager::showAds = engine::Device::Reachability() != engine::NetworkReachability::NotReachable;
    Results()["store"] = "opening";
    StartCoroutine(ShowLoadingScene());
}

engine::Task CharacterControllerScript::ShowLoadingScene() {
    co_await engine::WaitForSeconds{0.5f};
    popup_steps::Fade(1);
    co_await engine::WaitForSecondsRealtime{popup_steps::FadingTime()};
    SetActive(loadingScene.get(), true);
    // With an advert due the panel says so and the banner shows; otherwise the plain text.
    SetActive(loadingText.get(), !GameManager::showAds);
    SetActive(loadingAdText.get(), GameManager::showAds);
    if (GameManager::showAds) {
        if (auto* ads = MobAdsNetwork::instance.get()) ads->showBanner();
        GameManager::isBannerHide = false;
    }
    Results()["loadingPanel"] = GameManager::showAds ? "advert" : "plain";
    popup_steps::Fade(-1);
    StartCoroutine(Loading());
}

engine::Task CharacterControllerScript::Loading() {
    engine::Image* bar = ImageOf(loadingBar.get());
    float fill = bar ? bar->fillAmount : 0;
    for (;;) {
        const LoadingBarStep step = StepLoadingBar(fill);
        fill = step.fill;
        if (bar) bar->fillAmount = fill;
        if (step.pastHalf && GameManager::showAds) {
            GameManager::showAds = false;  // the advert's turn is taken once, half-way
        } else if (step.full) {
            if (auto* ads = MobAdsNetwork::instance.get()) ads->HideBanner();
            GameManager::isBannerHide = true;
            if (bar) bar->fillAmount = 1;
            StartCoroutine(ShowStore());
            co_return;
        }
        co_await engine::WaitForSeconds{0.01f};
    }
}

engine::Task CharacterControllerScript::ShowStore() {
    co_await engine::WaitForSeconds{0.5f};
    popup_steps::Fade(1);
    co_await engine::WaitForSecondsRealtime{popup_steps::FadingTime()};
    SetActive(loadingScene.get(), false);
    Results()["store"] = "open";
    if (store)
        store->SetActive(true);
    else
        StoreClosed();  // a scene without a store panel goes straight back
    popup_steps::Fade(-1);
}

void CharacterControllerScript::StoreClosed() {
    SetActive(store.get(), false);
    // What the store spent (or gave) is in the balance: the popup's total shows it, not the total
    // it showed before the store.
    const int balance = engine::Prefs::GetInt(keys::TotalCoins);
    if (gameComplete) {
        if (auto* popup = completionPopUp.get()) popup->ShowTotal(balance);
    } else if (auto* popup = gameOverPopUp.get()) {
        popup->ShowTotal(balance);
    }
    Results()["store"] = "closed";
    SkipButtonPressed();
}

}  // namespace game
