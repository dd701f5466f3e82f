// The results of a completed run, one step after another: the background dims, the popup opens
// and the experience bar fills (character_controller_experience.cpp), the honey pots found are
// revealed, the stars are awarded against the level's reference score, and the banner, the
// all-stars badge and the result buttons appear.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/run_report.h"
#include "engine/fx/particle_system.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/level/character_controller_script.h"
#include "game/level/completion_pop_up.h"
#include "game/level/experience_bar.h"
#include "game/level/ghost_run.h"
#include "game/level/honey_pot_pop_up.h"
#include "game/level/popup_steps.h"
#include "game/state/counts.h"
#include "game/state/game_manager.h"
#include "game/state/pref_keys.h"
#include "game/state/sound_manager.h"

namespace game {

using popup_steps::AtY;
using popup_steps::DimBackground;
using popup_steps::PlayEffect;

// Runs the results of a finished run as a chain in which each step starts the next from a tween's
// completion or a named delayed call. ShowCompletionPopUp banks the coins and hands the experience
// bar to GetExperience; WaitForTime or WaitForTime1 then leads to the honey pots, and
// ProceedToNextScreen to the stars and FinishPopUp. The steps share the controller's score,
// totalScore, starCount and allStars, and note their progress in one report section. Callbacks
// hold a reference to the controller and resolve it again when they run, because the scene may
// have gone by then. Most missing popup parts are skipped so that the chain goes on.
nlohmann::json& CharacterControllerScript::Results() {
    return engine::RunReport::Section("level")["results"];
}

// Looks the object up by name on each call and keeps no pointer, so callers must test for null:
// the object may be absent or carry no audio source.
engine::AudioSource* CharacterControllerScript::BackgroundMusic() {
    engine::GameObject* music = engine::Engine::Get().Find("BGMusic");
    return music ? music->GetComponent<engine::AudioSource>() : nullptr;
}

void CharacterControllerScript::HideHud() {
    for (engine::GameObject* part :
         {starPanel.get(), coinsPanel.get(), scorePanel.get(), settingButton.get()})
        if (part) part->SetActive(false);
}

// Integer division rounds the thresholds down, and a score equal to a threshold stays in the lower
// band. With a reference of 1000, 333 earns 0 stars, 334 earns 1, 501 earns 2, and 3 stars need
// 1001. With a reference of 0, a score of 0 earns none and any positive score earns 3.
int CharacterControllerScript::StarsFor(int score, int referenceScore) {
    if (score <= referenceScore / 3) return 0;
    if (score <= referenceScore / 2) return 1;
    if (score <= referenceScore) return 2;
    return 3;
}

void CharacterControllerScript::ShowCompletionPopUp() {
    gameComplete = true;
    if (auto* g = ghost.get()) {
        g->RunFinished(score);
        if (g->playingBack()) return;  // a play-back keeps nothing and shows no results
    }
    if (GameManager::musicState)
        if (auto* music = BackgroundMusic()) music->volume = 1;
    HideHud();

    // The run's coins count into the total here, once, whatever the player presses later.
    const int before = engine::Prefs::GetInt(keys::TotalCoins);
    const int total = SaturatingAdd(before, coins);
    engine::Prefs::SetInt(keys::TotalCoins, total);
    if (auto* popup = completionPopUp.get()) {
        popup->SetResults(GameManager::selectedStage + 1, GameManager::currentlevelNum + 1, score, coins,
                          total);
        popup->ShowAssisted(assistedRun_);
        if (auto* bar = popup->experienceBar.get())
            bar->ShowLevel(engine::Prefs::GetInt(keys::ExperienceLevel));
    }
    engine::RunReport::Section("level")["completionPopUp"] = true;
    nlohmann::json& results = Results();
    results["score"] = score;
    results["referenceScore"] = totalScore;
    results["totalCoinsBefore"] = before;
    results["totalCoins"] = total;
    results["starsAwarded"] = 0;
    if (assistedRun_) results["assisted"] = true;
    // The result is decided here: it is kept before the popup shows any of it, so a game closed
    // or killed during the results keeps the stars, the honey pots and the level opened.
    SaveCompletedRun();
    results["potsFound"] = int(runPots_[0]) + int(runPots_[1]) + int(runPots_[2]);
    UpdateReport();

    // Dim, open the popup, slide the bar in, fill it.
    auto self = SelfRef<CharacterControllerScript>();
    DimBackground(bgImage.get(), 0.75f, [self] {
        auto* c = self.get();
        CompletionPopUp* popup = c ? c->completionPopUp.get() : nullptr;
        if (!popup) return;
        popup->Show();
        ExperienceBar* bar = popup->experienceBar.get();
        if (!bar) return;
        engine::Tween::MoveLocal(bar->gameObject(), AtY(bar->gameObject(), popup->experienceBarShownY),
                                 GameManager::gameSpeed)
            .OnComplete([self, barRef = bar->SelfRef<ExperienceBar>()] {
                if (auto* controller = self.get(); controller && barRef) controller->GetExperience(*barRef);
            });
    });
}

void CharacterControllerScript::WaitForTime() {
    ExperienceBar* bar = completionPopUp ? completionPopUp->experienceBar.get() : nullptr;
    if (!bar) {
        if (!AnnounceDueUnlock()) Invoke("ShowHoneyPotPopUp", 1);
        return;
    }
    engine::Tween::MoveLocal(bar->gameObject(), AtY(bar->gameObject(), -528), GameManager::gameSpeed)
        .OnComplete([self = SelfRef<CharacterControllerScript>()] {
            auto* c = self.get();
            if (!c) return;
            // An unlock of a level reached in an earlier run that was cut short comes now; its
            // Skip resumes with the honey pots.
            if (!c->AnnounceDueUnlock()) c->Invoke("ShowHoneyPotPopUp", 1);
        });
}

void CharacterControllerScript::WaitForTime1() {
    Invoke("ShowHoneyPotPopUp", 1);
}

void CharacterControllerScript::ShowHoneyPotPopUp() {
    // The pots found in the run, always in the order yellow, blue, red: as the save took them
    // (it clears the game-wide flags), or the flags while nothing is saved yet.
    const std::array<bool, 3> found = resultSaved_
                                          ? runPots_
                                          : std::array<bool, 3>{GameManager::yellowHoneyPotFoundInLevel,
                                                                GameManager::blueHoneyPotFoundInLevel,
                                                                GameManager::redHoneyPotFoundInLevel};
    std::vector<int> order;
    for (int pot = 0; pot < 3; ++pot)
        if (found[static_cast<size_t>(pot)]) order.push_back(pot);
    Results()["potsFound"] = order.size();
    if (order.empty() || !honeyPotPopUp) {
        ProceedToNextScreen();
        return;
    }
    honeyPotPopUp->gameObject().SetActive(true);
    RevealHoneyPot(std::move(order), 0);
}

// Handles one pot per call and calls itself with index + 1 when that pot's icon has grown. For {0,
// 2}, index 0 shows pot 0, index 1 shows pot 2, and index 2 equals the size and shows the summary.
// Index must start at 0 and not pass the size, as only equality ends the reveal.
void CharacterControllerScript::RevealHoneyPot(std::vector<int> order, size_t index) {
    HoneyPotPopUp* popup = honeyPotPopUp.get();
    if (!popup) return;
    auto self = SelfRef<CharacterControllerScript>();
    if (index == order.size()) {
        // After the last pot: the summary grows, then the popup stays 2 s.
        popup->SetSummary(static_cast<int>(order.size()));
        // Kept as one closure so that the sound and the 2 s wait follow whether or not there is a
        // summary object to animate.
        auto closing = [self] {
            if (auto* c = self.get()) {
                PlayEffect(c->honeyPotCompleteSound);
                c->Invoke("WaitForHoneyPotPopUpToDiasable", 2);
            }
        };
        if (engine::GameObject* summary = popup->summary.get())
            engine::Tween::Scale(*summary, 1, GameManager::gameSpeed + 0.2f).OnComplete(closing);
        else
            closing();
        return;
    }
    const auto pot = static_cast<size_t>(order[index]);
    // Effects and icons are bounds-checked separately because the two lists may differ in length;
    // a pot can have one without the other.
    if (pot < popup->potEffects.size())
        if (auto* ps = popup->potEffects[pot].get()) ps->Play();
    PlayEffect(honeyPotAchievementSound);
    engine::GameObject* icon = pot < popup->pots.size() ? popup->pots[pot].get() : nullptr;
    // With no icon there is no tween whose completion could continue the reveal, so the next pot
    // is started directly.
    if (!icon) {
        RevealHoneyPot(std::move(order), index + 1);
        return;
    }
    // The callback keeps its own copy of the order, since this call's parameter is gone by the
    // time the tween completes.
    engine::Tween::Scale(*icon, 1, GameManager::gameSpeed + 0.2f).OnComplete([self, order, index] {
        if (auto* c = self.get()) c->RevealHoneyPot(order, index + 1);
    });
}

void CharacterControllerScript::WaitForHoneyPotPopUpToDiasable() {
    if (!honeyPotPopUp) {
        Invoke("ProceedToNextScreen", 1);
        return;
    }
    // The popup is shrunk to nothing and stays active; the stars wait a further 1 s after that.
    engine::Tween::Scale(honeyPotPopUp->gameObject(), 0, GameManager::gameSpeed)
        .OnComplete([self = SelfRef<CharacterControllerScript>()] {
            if (auto* c = self.get()) c->Invoke("ProceedToNextScreen", 1);
        });
}

void CharacterControllerScript::ProceedToNextScreen() {
    engine::GameObject* group = completionPopUp ? completionPopUp->starGroup.get() : nullptr;
    if (!group) {
        AwardStar(0);
        return;
    }
    engine::Tween::MoveLocal(*group, AtY(*group, -110), GameManager::gameSpeed)
        .OnComplete([self = SelfRef<CharacterControllerScript>()] {
            if (auto* c = self.get()) c->AwardStar(0);
        });
}

// Awards one star per call, in order. With a score of 600 against 1000, StarsFor gives 2: indices
// 0 and 1 each award a star, then index 2 fails the test and FinishPopUp runs with starCount at 2.
void CharacterControllerScript::AwardStar(int index) {
    CompletionPopUp* popup = completionPopUp.get();
    // Index 3 is reached only after all three stars were counted. The flag must be set before
    // FinishPopUp, which reads it to decide on the badge.
    if (index == 3) allStars = true;
    // Star 1 needs more than a third of the reference score, star 2 more than half, star 3 more
    // than the whole; the first condition that fails ends the award.
    if (index == 3 || StarsFor(score, totalScore) <= index) {
        if (popup) FinishPopUp(*popup);
        return;
    }
    auto self = SelfRef<CharacterControllerScript>();
    // The count rises only after a star's animation, and then the next star is tried. UpdateInfo
    // later copies starCount into the saved result, so each star must pass through here exactly
    // once.
    auto counted = [self, index] {
        auto* c = self.get();
        if (!c) return;
        ++c->starCount;
        Results()["starsAwarded"] = c->starCount;
        c->AwardStar(index + 1);
    };
    const auto i = static_cast<size_t>(index);
    engine::GameObject* icon = popup && i < popup->stars.size() ? popup->stars[i].get() : nullptr;
    if (!icon) {
        counted();
        return;
    }
    // The icon grows past full size to 1.25, then settles at 1 with the sound at the turn; the
    // star is counted after the second tween.
    engine::Tween::Scale(*icon, 1.25f, GameManager::gameSpeed - 0.15f)
        .OnComplete([self, iconRef = icon->SelfRef(), counted] {
            auto* c = self.get();
            if (!c || !iconRef) return;
            PlayEffect(c->starAchievementSound);
            engine::Tween::Scale(*iconRef, 1, GameManager::gameSpeed - 0.15f).OnComplete(counted);
        });
}

}  // namespace game
