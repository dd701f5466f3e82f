#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace engine {

/// A pressable element. A click is the pointer going down and coming up over the same button
/// (and not turned into a drag of a scroll view); it runs onClick while interactable. The
/// button tints its target graphic (the Graphic on its own object unless set) by state.
class Button : public Component {
  public:
    /// Whether presses do anything; a disabled button shows disabledColor.
    bool interactable = true;
    /// What a click runs (content bindings, then listeners added in code).
    UiEvent onClick;
    /// Tints by state, multiplied with the target graphic's colour.
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// The graphic tinted; defaults to the first Graphic on the button's object.
    Ref<Graphic> targetGraphic;

    /// Shorthand for onClick.AddListener.
    void AddListener(std::function<void()> fn) { onClick.AddListener(std::move(fn)); }
    /// What a completed click does: onClick.Invoke() if active and interactable.
    void Click();
    /// True while a pointer holds the button down and is over it.
    bool pressed() const { return pressed_; }
    /// Set by the interface system as pointers press and leave.
    void SetPressed(bool on) { pressed_ = on; }
    /// The tint for the current state.
    Color StateColor() const;

    /// Picks the target graphic when none is set.
    void Awake() override;
    /// Releases the press and the tint.
    void OnDisable() override;

  private:
    bool pressed_ = false;
};

}  // namespace engine
