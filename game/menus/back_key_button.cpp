#include "game/menus/back_key_button.h"

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"

namespace game {

namespace {

// The first enabled button on `obj` or above it: the one a tap there presses.
engine::Button* ButtonAbove(engine::GameObject& obj) {
    for (engine::Transform* t = &obj.transform(); t; t = t->Parent())
        if (auto* b = t->gameObject().GetComponent<engine::Button>(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

}  // namespace

bool BackKeyButton::PressUsedThisFrame() {
    return usedFrame_ == engine::Time::frameCount();
}

void BackKeyButton::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape) || PressUsedThisFrame()) return;
    auto* button = gameObject().GetComponent<engine::Button>();
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    if (!button || !button->isActiveAndEnabled() || !button->interactable || !rect) return;
    // Only what a tap at the button's centre would press: a panel over it keeps the key.
    engine::Rect r = rect->Layout().CanvasBounds();
    engine::Vec2 centre = engine::CanvasToScreen({r.x + r.w / 2, r.y + r.h / 2});
    engine::Graphic* hit = engine::UI::Raycast(centre);
    if (!hit || ButtonAbove(hit->gameObject()) != button) return;
    usedFrame_ = engine::Time::frameCount();
    button->Click();
}

BRAMBLE_COMPONENT(BackKeyButton) {}

}  // namespace game
