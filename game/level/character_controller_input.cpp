// Each frame: touches make the character jump, and the level time counts down.
#include "engine/core/run_report.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/state/game_manager.h"

namespace game {

void CharacterControllerScript::Update() {
    if (GameManager::gamePaused || stopGame) return;

    if (engine::Input::GetMouseButtonDown(0))
        OnTouchBegin();
    else if (engine::Input::GetMouseButtonUp(0))
        OnTouchEnded();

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
    // A touch on a HUD button or a popup belongs to the interface.
    bool overInterface = false;
    if (GameManager::forEnablingTouchControl) {
        if (engine::Input::touchCount() > 0)
            overInterface = engine::UI::IsPointerOverGameObject(engine::Input::GetTouch(0).fingerId);
    } else {
        overInterface = engine::UI::IsPointerOverGameObject();
    }
    if (overInterface) return;
    if (auto* script = currentScript_.get()) script->jump = true;
}

void CharacterControllerScript::OnTouchEnded() {
    if (auto* script = currentScript_.get()) {
        script->jump = false;
        script->isJumping = false;
    }
}

void CharacterControllerScript::ReportOutcome(const std::string& outcome) {
    engine::RunReport::Section("level")["outcome"] = outcome;
    UpdateReport();
}

void CharacterControllerScript::UpdateReport() {
    nlohmann::json& level = engine::RunReport::Section("level");
    if (!level.contains("outcome")) level["outcome"] = "running";
    level["score"] = score;
    level["coins"] = coins;
    level["stars"] = starsTaken_;
    level["honeyPots"] = honeyPotsTaken_;
    level["powerUps"] = powerUpsTaken_;
    float distance = 0;
    if (runStarted_ && currentCharacter)
        distance = currentCharacter->transform().Position().x - startingPosition.x;
    level["distance"] = distance;
    level["currentTime"] = currentTime;
    level["stopGame"] = stopGame;
}

}  // namespace game
