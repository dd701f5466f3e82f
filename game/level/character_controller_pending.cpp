// End-of-run steps that the character calls into the controller.
//
// Interim: the results popup and the game-over popup are not built yet. Until they are, the two
// popups only record that the run reached them (log and run report), so a run plays through to
// its end.
#include "engine/core/log.h"
#include "engine/core/run_report.h"
#include "game/level/character_controller_script.h"

namespace game {

void CharacterControllerScript::ShowCompletionPopUp() {
    // Interim: the results flow is not built yet; the run is recorded as finished.
    engine::Log::Info("Level finished: results popup");
    engine::RunReport::Section("level")["completionPopUp"] = true;
    UpdateReport();
}

void CharacterControllerScript::ShowGameOverPopUp() {
    // Interim: the game-over flow is not built yet; the failed run is recorded.
    engine::Log::Info("Run failed: game-over popup");
    engine::RunReport::Section("level")["gameOverPopUp"] = true;
    UpdateReport();
}

}  // namespace game
