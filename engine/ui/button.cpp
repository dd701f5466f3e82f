/*
 * Picks a button's tint from its state and runs onClick when a click is allowed.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"

namespace engine {

void Button::Awake() {
    if (!targetGraphic)
        if (auto* g = gameObject().GetComponent<Graphic>()) targetGraphic = g->SelfRef<Graphic>();
}

void Button::OnDisable() {
    pressed_ = false;
    // White is the neutral multiplier, so the graphic shows its own colour again.
    if (Graphic* g = targetGraphic.get()) g->tint = {1, 1, 1, 1};
}

Color Button::StateColor() const {
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void Button::Click() {
    if (!isActiveAndEnabled() || !interactable) return;
    onClick.Invoke();
}

}  // namespace engine
