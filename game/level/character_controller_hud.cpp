// The head-up display: score, coins, collected stars, the power-up picture and the bonus banner.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/run_report.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/level/hud_panel.h"
#include "game/state/game_manager.h"
#include "game/state/sound_manager.h"

namespace game {

// Keeps the head-up display and the controller's own tallies in step while a run goes on. Score
// and coin totals arrive as absolute values, are passed to the HUD panel when there is one, are
// stored in the controller and then go to the run report through UpdateReport. Pickups are counted
// before their pictures are looked up, so the report does not depend on the scene having them. At
// the end of a level ShowTimerPanel stops the clock, picks a bonus and hands it to both KeepBonus
// and ShowScore.
void CharacterControllerScript::ShowScore(int currentScore) {
    if (auto* panel = hud.get()) panel->ShowScore(currentScore);
    score = currentScore;
    UpdateReport();
}

void CharacterControllerScript::ShowCoinsCollect(int currentCoinsCollected) {
    if (auto* panel = hud.get()) panel->ShowCoins(currentCoinsCollected);
    coins = currentCoinsCollected;
    UpdateReport();
}

void CharacterControllerScript::ShowCollectedStar(engine::GameObject& temp) {
    // Honey pots are told apart from plain stars by their picture.
    auto* renderer = temp.GetComponent<engine::SpriteRenderer>();
    std::string sprite = renderer && renderer->sprite ? renderer->sprite->name : std::string();
    bool honeyPot = sprite == "yellowHoneyPot" || sprite == "blueHoneyPot" || sprite == "redHoneyPot";
    // Counted before the icon search, so a pickup with no matching icon still reaches the report.
    ++(honeyPot ? honeyPotsTaken_ : starsTaken_);
    UpdateReport();

    engine::GameObject* icon = nullptr;
    for (auto& s : star)
        if (s && s->name == temp.name) {
            icon = s.get();
            break;
        }
    if (!icon) return;  // no icon of that name: nothing is shown or noted
    if (auto* image = icon->GetComponent<engine::Image>())
        engine::Tween::Alpha(*image, 1, GameManager::gameSpeed);
    engine::Tween::Scale(*icon, 0.3f, GameManager::gameSpeed);
    if (sprite == "yellowHoneyPot")
        GameManager::yellowHoneyPotFoundInLevel = true;
    else if (sprite == "blueHoneyPot")
        GameManager::blueHoneyPotFoundInLevel = true;
    else if (sprite == "redHoneyPot")
        GameManager::redHoneyPotFoundInLevel = true;
}

void CharacterControllerScript::ShowPowerUp(engine::GameObject& tmp) {
    ++powerUpsTaken_;
    UpdateReport();
    if (!powerUpImage) return;
    powerUpImage->SetActive(true);
    auto* frame = powerUpImage->GetComponent<engine::Image>();
    engine::Image* picture = hud ? hud->powerUpPicture.get() : nullptr;
    if (picture) {
        auto* renderer = tmp.GetComponent<engine::SpriteRenderer>();
        // A pickup without a sprite renderer clears the picture, so the previous power-up's sprite
        // does not linger.
        picture->sprite = renderer ? renderer->sprite : nullptr;
        picture->SetNativeSize();
        picture->SetEnabled(true);
    }
    if (frame) frame->SetEnabled(true);
}

void CharacterControllerScript::AnimatePowerUpImage() {
    if (auto* anim = powerUpImage ? powerUpImage->GetComponent<engine::Animator>() : nullptr)
        anim->SetEnabled(true);
}

void CharacterControllerScript::DonotAnimatePowerUpImage() {
    if (auto* anim = powerUpImage ? powerUpImage->GetComponent<engine::Animator>() : nullptr) {
        // The rebind is done while the animator is still enabled; switching it off then stops
        // further animation until AnimatePowerUpImage enables it again.
        anim->Rebind();
        anim->SetEnabled(false);
    }
}

void CharacterControllerScript::DontShowPowerUp() {
    DonotAnimatePowerUpImage();
    // At 0 the next coin given to ConvertCoins becomes a speed boost instead of a double coin, and
    // count is then refilled from convertCount.
    count = 0;
    if (powerUpImage) powerUpImage->SetActive(false);
}

void CharacterControllerScript::TurnOnTimerSound() {
    SoundManager::Effect(timeTickSound);
}

void CharacterControllerScript::ShowTimerPanel() {
    // Update stops counting down once this is set, so currentTime stays as it was when the bonus
    // is chosen.
    timerStop = true;
    // Exactly 0 seconds left already earns the outside-time bonus.
    int bonus = currentTime > 0 ? timeBonusForCompletingWithinTime : timeBonusForCompletingOutsideTime;

    // The bonus adds to the score the HUD shows; an unreadable text counts as the score last shown.
    int shown = hud ? hud->ShownScore(score) : score;
    // With 1200 shown and a bonus of 500, the new score is 1700.
    int newScore = bonus + shown;
    engine::RunReport::Section("level")["timeBonus"] = bonus;

    // Without a banner there is no tween to wait for, so the bonus is applied at once.
    if (!timerPanel) {
        KeepBonus(bonus);
        ShowScore(newScore);
        return;
    }
    if (auto* banner = timerPanel->GetComponent<engine::Text>())
        banner->text = std::to_string(bonus) + " BONUS TIME!";
    engine::Tween::MoveLocal(*timerPanel, {0, -300, 0}, GameManager::gameSpeed - 0.25f)
        .OnComplete([self = SelfRef<CharacterControllerScript>(), bonus, newScore] {
            // The controller may be gone by the time the slide ends; then nothing is applied.
            auto* c = self.get();
            if (!c) return;
            SoundManager::Effect(c->levelCompleteSound);
            c->KeepBonus(bonus);
            c->ShowScore(newScore);
            c->Invoke("FadePanel", 2);
        });
}

// This adds instead of setting, so it must run once per bonus; each path through ShowTimerPanel
// calls it once.
void CharacterControllerScript::KeepBonus(int bonus) {
    // The character's score is what every later pickup shows, so the bonus goes there too.
    if (auto* script = currentScript_.get()) script->score += bonus;
}

void CharacterControllerScript::FadePanel() {
    // Moves the banner on from its resting height of -300 to -529, in the same time as the slide
    // in.
    if (timerPanel) engine::Tween::MoveLocal(*timerPanel, {0, -529, 0}, GameManager::gameSpeed - 0.25f);
}

}  // namespace game
