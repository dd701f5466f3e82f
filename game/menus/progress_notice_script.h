#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

namespace game {

/// The short notice "Progress will not be kept": shows its object's text while the preference store
/// or the save file cannot be written (a read-only folder, a full disk, a store held by another
/// program from the start, a save file the game may not open), and hides it otherwise.
class ProgressNoticeScript : public engine::Component {
  public:
    /// Finds the text on the same object.
    void Awake() override;
    /// Shows or hides the text as progress is kept or not.
    void Update() override;

  private:
    engine::Ref<engine::Text> text;
};

}  // namespace game
