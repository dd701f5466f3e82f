#pragma once

#include "engine/core/component.h"
#include "engine/tasks/task.h"

namespace game {

/// The scene change of a button: waits, fades the screen out, then opens the target scene
/// through the loading screen or at once. The screens' own handlers on the same button only
/// record the choice and lock their buttons.
class GoToNextSceneScript : public engine::Component {
  public:
    /// Target scene number (0 main menu, 1 stage selection, 2 level selection, 3 level).
    int sceneNumber = 0;
    /// Read by no code.
    bool showAdNext = false;
    /// True opens the target at once; false goes through the loading screen.
    bool goToSceneDirect = false;

    /// Makes GoToNextScene the click handler of the button on this object.
    void Start() override;
    /// Starts the scene-change task; each call starts a new one.
    void GoToNextScene();

  private:
    engine::Task ChangeScene();
};

}  // namespace game
