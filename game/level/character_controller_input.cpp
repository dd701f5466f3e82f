// Each frame: touches make the character jump, and the level time counts down.
#include <nlohmann/json.hpp>

#include "engine/core/run_report.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/level/completion_pop_up.h"
#include "game/level/game_over_pop_up.h"
#include "game/level/ghost_run.h"
#include "game/level/honey_pot_pop_up.h"
#include "game/level/level_up_pop_up.h"
#include "game/level/tutorial_panel.h"
#include "game/state/assist_options.h"
#include "game/state/game_manager.h"

namespace game {

void CharacterControllerScript::Update() {
    if (seenAssistChanges_ != AssistOptions::Changes()) {
        // The speed was changed in the settings: it holds from here on, and marks the run.
        seenAssistChanges_ = AssistOptions::Changes();
        engine::Time::SetGameSpeed(AssistOptions::Load().SpeedFactor());
        if (runStarted_ && engine::Time::gameSpeed() < 1) assistedRun_ = true;
        NoteAssistInReport(AssistOptions::Load());
    }
    if (GameManager::gamePaused || stopGame) return;

    // A play-back of the best run takes its touches from the kept run (GhostRun), not the player.
    const bool playback = ghost && ghost->playingBack();
    bool down = engine::Input::GetMouseButtonDown(0), up = engine::Input::GetMouseButtonUp(0);
    if (playback) {
        // the player's touches do nothing
    } else if (down && up && engine::Input::GetMouseButton(0)) {
        // Let go and pressed again within the frame: the old jump ends, a new one is asked for.
        OnTouchEnded();
        OnTouchBegin();
    } else {
        // Pressed and let go within the frame is a tap: both count, in that order.
        if (down) OnTouchBegin();
        if (up) OnTouchEnded();
    }

    if (!timerStop) {
        if (currentTime > 0) currentTime -= engine::Time::deltaTime();
        if (currentTime <= 0) timerStop = true;
    }
}

void CharacterControllerScript::LateUpdate() {
    // The run report follows the run frame by frame (distance and time change without events).
    if (runStarted_) UpdateReport();
}

void CharacterControllerScript::OnTouchBegin() {
    if (engine::Input::GetJumpKeyDown()) {
        // A key or a gamepad button is no pointer: it jumps wherever the pointer rests, but not
        // while a popup or the tutorial is up.
        if (PopUpShown()) return;
    } else if (PointerOverInterface()) {
        return;  // a touch on a HUD button or a popup belongs to the interface
    }
    if (auto* script = currentScript_.get()) {
        script->jump = true;
        script->jumpReleased = false;
        if (auto* g = ghost.get()) g->NoteTouch(true);
    }
}

void CharacterControllerScript::PlaybackTouch(bool down) {
    if (!down) return OnTouchEnded();
    if (auto* script = currentScript_.get()) {
        script->jump = true;
        script->jumpReleased = false;
    }
}

bool CharacterControllerScript::PointerOverInterface() const {
    bool overInterface = false;
    if (GameManager::forEnablingTouchControl) {
        if (engine::Input::touchCount() > 0)
            overInterface = engine::UI::IsPointerOverGameObject(engine::Input::GetTouch(0).fingerId);
    } else {
        overInterface = engine::UI::IsPointerOverGameObject();
    }
    return overInterface;
}

bool CharacterControllerScript::PopUpShown() const {
    auto up = [](const engine::GameObject* o) { return o && o->activeInHierarchy(); };
    auto popUp = [&](const engine::Component* c) { return c && up(&c->gameObject()); };
    return popUp(completionPopUp.get()) || popUp(gameOverPopUp.get()) || popUp(honeyPotPopUp.get()) ||
           popUp(levelUpPopUp.get()) || up(store.get()) || popUp(tutorialObject.get());
}

void CharacterControllerScript::OnTouchEnded() {
    auto* script = currentScript_.get();
    if (!script) return;
    if (auto* g = ghost.get()) g->NoteTouch(false);
    if (script->jump) {
        // A tap let go before the jump it asked for was made: the next physics step still takes
        // off, and ends the hold at once (a low jump).
        script->jumpReleased = true;
        return;
    }
    script->jump = false;
    script->isJumping = false;
}

void CharacterControllerScript::ReportOutcome(const std::string& outcome) {
    engine::RunReport::Section("level")["outcome"] = outcome;
    UpdateReport();
}

void CharacterControllerScript::UpdateReport() {
    nlohmann::json& level = engine::RunReport::Section("level");
    if (!level.contains("outcome")) level["outcome"] = "running";
    level["score"] = score;
    if (ghost && ghost->ghostShown()) level["ghost"] = true;  // named only when a ghost ran
    if (ghost && ghost->playingBack()) level["bestRunPlayback"] = true;
    level["coins"] = coins;
    level["stars"] = starsTaken_;
    level["honeyPots"] = honeyPotsTaken_;
    level["powerUps"] = powerUpsTaken_;
    level["laneChanges"] = currentScript_ ? currentScript_->laneChanges : 0;
    float distance = 0;
    if (runStarted_ && currentCharacter)
        distance = currentCharacter->transform().Position().x - startingPosition.x;
    level["distance"] = distance;
    level["currentTime"] = currentTime;
    level["stopGame"] = stopGame;
}

}  // namespace game
