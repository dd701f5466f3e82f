// Experience: the run's distance becomes a share of the experience bar, the bar fills, each
// overflow raises the experience level, and the level-up popup and the unlock search follow.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/run_report.h"
#include "engine/fx/particle_system.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "game/level/character_controller_script.h"
#include "game/level/completion_pop_up.h"
#include "game/level/experience_bar.h"
#include "game/level/level_up_pop_up.h"
#include "game/level/popup_steps.h"
#include "game/state/counts.h"
#include "game/state/game_manager.h"
#include "game/state/pref_keys.h"

namespace game {

using popup_steps::AtY;
using popup_steps::PlayEffect;

bool CharacterControllerScript::AtTopLevel() const {
    // The percentages end at the last experience level: there the level stops rising.
    return engine::Prefs::GetInt(keys::ExperienceLevel) >= static_cast<int>(levelXpPercentage.size()) - 1;
}

float CharacterControllerScript::CalculateXp() {
    if (levelXpPercentage.empty()) return 0;
    int level = engine::Prefs::GetInt(keys::ExperienceLevel);
    level = std::clamp(level, 0, static_cast<int>(levelXpPercentage.size()) - 1);
    const float p = static_cast<float>(levelXpPercentage[static_cast<size_t>(level)]);
    // A finished run earns the full share: the camera, whose position measures the distance,
    // stops at its right bound a little before the finishing strip.
    if (gameComplete) return p / 100;
    const float d = std::fabs(transform().Position().x - startingPosition.x);
    const float length = std::fabs(finishPosition.x - startingPosition.x);
    if (d < length) return d / length * p / 100;
    return p / 100;  // at or past the finish: the full share
}

void CharacterControllerScript::GetExperience(ExperienceBar& temp) {
    float xp = engine::Prefs::GetFloat(keys::Experience);
    std::ostringstream line;
    line << xp;
    engine::Log::Info(line.str());
    nlohmann::json& results = Results();
    // Written on the first pass only, so a re-entry after an overflow keeps the values from before
    // the gain.
    if (!results.contains("experienceBefore")) {
        results["experienceBefore"] = xp;
        results["experienceLevelBefore"] = engine::Prefs::GetInt(keys::ExperienceLevel);
        results["levelUps"] = 0;
    }
    // A re-entry after an overflow fills the remainder from 0 and adds nothing new.
    if (!isLevelUp) {
        const float gain = CalculateXp();
        results["experienceGain"] = gain;
        temp.SetFill(xp);
        xp += gain;
    }
    // Stored before the bar moves, so the pref can hold 1 or more until FillComplete takes the
    // overflow off.
    engine::Prefs::SetFloat(keys::Experience, xp);
    results["experienceAfter"] = xp;

    auto done = [self = SelfRef<CharacterControllerScript>(), bar = temp.SelfRef<ExperienceBar>(), xp] {
        if (auto* c = self.get(); c && bar) c->FillComplete(xp, *bar);
    };
    if (engine::Image* fill = temp.fill.get())
        engine::Tween::Fill(*fill, xp, GameManager::gameSpeed + 1).OnComplete(done);
    else
        done();
}

// With 0.75 stored and a gain of 0.5, xp is 1.25: the level rises by one, 0.25 is stored, and a
// second pass fills the bar from 0 to 0.25 and opens the popup. A remainder of 1 or more simply
// overflows again.
void CharacterControllerScript::FillComplete(float xp, ExperienceBar& temp) {
    if (auto* ps = experienceFillPS.get()) {
        if (temp.fill) ps->transform().SetPosition(temp.fill->transform().Position());
        ps->Play();
    }
    PlayEffect(experienceGainSound);
    nlohmann::json& results = Results();

    if (xp >= 1 && !AtTopLevel()) {
        // An overflow: one level up, the badge pulses, then the remainder fills or the popup opens.
        const float remainder = xp - 1;
        temp.SetFill(0);
        // Must be stored before next() runs, because GetExperience reads the remainder back from
        // this pref.
        engine::Prefs::SetFloat(keys::Experience, remainder);
        // Makes the next GetExperience skip the gain, which would otherwise count twice, and tells
        // the final FillComplete to open the popup.
        isLevelUp = true;
        const int n = engine::Prefs::GetInt(keys::ExperienceLevel) + 1;
        temp.ShowLevel(n);
        engine::Prefs::SetInt(keys::ExperienceLevel, n);
        results["experienceAfter"] = remainder;
        results["experienceLevelAfter"] = n;
        results["levelUps"] = results.value("levelUps", 0) + 1;

        auto self = SelfRef<CharacterControllerScript>();
        auto bar = temp.SelfRef<ExperienceBar>();
        auto next = [self, bar, remainder] {
            auto* c = self.get();
            if (!c || !bar) return;
            // With nothing left to fill, the second pass is skipped and the popup opens directly.
            if (remainder == 0)
                c->LevelUp();
            else
                c->GetExperience(*bar);
        };
        engine::GameObject* badge = temp.badge.get();
        if (!badge) {
            PlayEffect(levelUpSound);
            next();
            return;
        }
        engine::Tween::Scale(*badge, 1.25f, GameManager::gameSpeed).OnComplete([self, bar, next] {
            auto* c = self.get();
            if (!c || !bar || !bar->badge) return;
            PlayEffect(c->levelUpSound);
            if (auto* ps = bar->levelUpPS.get()) ps->Play();
            engine::Tween::Scale(*bar->badge, 1, GameManager::gameSpeed).OnComplete(next);
        });
        // The rest of the chain runs from next(); falling through would clear isLevelUp and open
        // the popup during the pulse.
        return;
    }
    if (xp >= 1) {
        // The last experience level: the bar stays full.
        temp.SetFill(1);
        // Whatever exceeds a full bar is dropped here, so later runs at this level start full and
        // end in this branch again.
        engine::Prefs::SetFloat(keys::Experience, 1);
        results["experienceAfter"] = 1;
    }
    results["experienceLevelAfter"] = engine::Prefs::GetInt(keys::ExperienceLevel);
    // Reached after the last overflow, so a run that gains two levels still opens one popup.
    if (isLevelUp) {
        isLevelUp = false;
        LevelUp();
        return;
    }
    Invoke(gameComplete ? "WaitForTime" : "ActivateButtons", 1);
}

void CharacterControllerScript::LevelUp() {
    PlayEffect(levelUpSound);
    Results()["levelUpPopUps"] = Results().value("levelUpPopUps", 0) + 1;
    LevelUpPopUp* popup = levelUpPopUp.get();
    if (!popup || !popup->panel) {
        // The unlock search runs even without a popup, since CheckList is what leads on to the
        // buttons or the honey pots.
        StartCoroutine(CheckList());
        return;
    }
    popup->gameObject().SetActive(true);
    engine::Tween::Scale(*popup->panel, 1, GameManager::gameSpeed)
        .OnComplete([self = SelfRef<CharacterControllerScript>()] {
            auto* c = self.get();
            if (!c) return;
            if (auto* ps = c->levelUpPopUp ? c->levelUpPopUp->effect.get() : nullptr) ps->Play();
            c->StartCoroutine(c->CheckList());
        });
}

engine::Task CharacterControllerScript::CheckList() {
    // 1-2. Every level reached whose unlock is not written yet, not only the last: a run with two
    // level-ups, or one cut short before its unlock, loses none. Characters before items, at most
    // one unlock per level; each is written as it is announced.
    const bool matched = FirstUnlockDue() >= 0;
    if (matched) co_await engine::WaitForSeconds{2};

    auto self = SelfRef<CharacterControllerScript>();
    // 5-6. After the popup closed: the announcement, or back to the results or the game over.
    auto handOff = [self, matched] {
        auto* c = self.get();
        if (!c) return;
        if (auto* ps = c->levelUpPopUp ? c->levelUpPopUp->effect.get() : nullptr) ps->Stop();
        if (matched && c->AnnounceDueUnlock()) return;
        if (c->gameComplete)
            c->Invoke("ShowHoneyPotPopUp", 2);  // so the pots found are always revealed
        else
            c->ActivateButtons();
    };
    // 4. Both parts of the level-up popup shrink together.
    auto closePopUp = [self, handOff] {
        auto* c = self.get();
        LevelUpPopUp* popup = c ? c->levelUpPopUp.get() : nullptr;
        if (!popup || !popup->panel) {
            handOff();
            return;
        }
        if (auto* ps = popup->effect.get()) engine::Tween::Scale(ps->gameObject(), 0, GameManager::gameSpeed);
        engine::Tween::Scale(*popup->panel, 0, GameManager::gameSpeed).OnComplete(handOff);
    };
    // 3. The bar slides away.
    ExperienceBar* bar = gameComplete ? (completionPopUp ? completionPopUp->experienceBar.get() : nullptr)
                                      : experienceBar.get();
    if (bar)
        engine::Tween::MoveLocal(bar->gameObject(), AtY(bar->gameObject(), -528), GameManager::gameSpeed)
            .OnComplete(closePopUp);
    else
        closePopUp();
}

}  // namespace game
