// The tutorial panel shown on the first level ever played.
#include "game/level/character_controller_script.h"
#include "game/level/tutorial_panel.h"

namespace game {

void CharacterControllerScript::TutorialNextButtonPressed() {
    if (tutorialSprite.empty()) return;
    tutorialSprite.erase(tutorialSprite.begin());
    size_t left = tutorialSprite.size();
    if (left == 0) return;
    if (auto* panel = tutorialObject.get()) panel->ShowPage(tutorialSprite.front(), left == 1);
}

void CharacterControllerScript::FinishButtonPressed() {
    if (tutorialObject) tutorialObject->gameObject().SetActive(false);
    StartCoroutine(StartGame());
}

}  // namespace game
