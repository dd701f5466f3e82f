#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace game {

/// Lets the device's back key press the button on this object, as a phone player expects of a
/// panel's back, close or OK button. When the back key goes down, the button is clicked if a tap
/// could press it right now: it is shown and interactable, and it is the top element at its own
/// centre (no panel lies over it). One press clicks one button at most, and the exit
/// confirmation leaves a press that a button used alone.
class BackKeyButton : public engine::Component {
  public:
    /// Clicks the button when the back key went down this frame and a tap could press it.
    void Update() override;
    /// True when a back-key button used this frame's press of the back key.
    static bool PressUsedThisFrame();

  private:
    static inline std::int64_t usedFrame_ = -1;
};

}  // namespace game
