/*
 * Opens a quit confirmation while Escape is held, and the yes and no handlers answer it. The flag
 * waitForRelease_ blocks the opening: it is set when the component is enabled with the key down,
 * or when a back-key button used the press, and a frame with the key up clears it.
 */
#include "game/menus/exit_pop_up.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "game/menus/back_key_button.h"

namespace game {

namespace {
void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void ExitPopUp::Start() {
    Show(ExitPopBg, false);
    Show(blackTexture, false);
}

void ExitPopUp::OnEnable() {
    waitForRelease_ = engine::Input::GetKey(engine::KeyCode::Escape);
}

void ExitPopUp::LateUpdate() {
    // Held, not freshly pressed: once the popup shows, further frames find it shown.
    if (!engine::Input::GetKey(engine::KeyCode::Escape)) {
        waitForRelease_ = false;
        return;
    }
    // The mark of a used press holds for one frame, but a finger keeps the key down for many. The
    // flag carries the mark on until release; without it the popup would open in the next frame.
    if (BackKeyButton::PressUsedThisFrame()) waitForRelease_ = true;
    if (waitForRelease_ || !ExitPopBg || ExitPopBg->activeSelf()) return;
    engine::Log::Info("Exit Button Pressed");
    Show(ExitPopBg, true);
    Show(blackTexture, true);
    for (auto& b : arrayOfButtonsToHide) Show(b, false);
}

void ExitPopUp::YesButton() {
    engine::Device::RequestQuit();
}

void ExitPopUp::NoButton() {
    Show(ExitPopBg, false);
    Show(blackTexture, false);
    for (auto& b : arrayOfButtonsToHide) Show(b, true);
}

BRAMBLE_COMPONENT(ExitPopUp) {
    r.Field("ExitPopBg", &ExitPopUp::ExitPopBg)
        .Field("blackTexture", &ExitPopUp::blackTexture)
        .Field("arrayOfButtonsToHide", &ExitPopUp::arrayOfButtonsToHide)
        .Field("pp_Page", &ExitPopUp::pp_Page)
        .Field("buttonAudioSource", &ExitPopUp::buttonAudioSource)
        .Field("buttonClickSound", &ExitPopUp::buttonClickSound)
        .Method("YesButton", &ExitPopUp::YesButton)
        .Method("NoButton", &ExitPopUp::NoButton);
}

}  // namespace game
