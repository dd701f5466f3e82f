// The tutorial panel shown on the first level ever played.
#include "engine/ui/image.h"
#include "game/level/character_controller_script.h"

namespace game {

void CharacterControllerScript::TutorialNextButtonPressed() {
    if (tutorialSprite.empty()) return;
    tutorialSprite.erase(tutorialSprite.begin());
    size_t left = tutorialSprite.size();
    if (left == 0) return;
    if (tutorialImage) tutorialImage->sprite = tutorialSprite.front();
    if (left == 1) {
        if (nextButton) nextButton->SetActive(false);
        if (finishButton) finishButton->SetActive(true);
    }
}

void CharacterControllerScript::FinishButtonPressed() {
    if (tutorialObject) tutorialObject->SetActive(false);
    StartCoroutine(StartGame());
}

}  // namespace game
