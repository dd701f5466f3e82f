/*
 * Polls whether progress will be kept and mirrors the answer in the text on its own object.
 */
#include "game/menus/progress_notice_script.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "game/state/file_save_and_load.h"

namespace game {

void ProgressNoticeScript::Awake() {
    if (auto* t = gameObject().GetComponent<engine::Text>()) text = t->SelfRef<engine::Text>();
    // Settles the text at once, so it does not wait for the first frame's update.
    Update();
}

void ProgressNoticeScript::Update() {
    auto* t = text.get();
    if (!t) return;
    const bool show = !FileSaveAndLoad::ProgressWillBeKept();
    if (t->enabled() != show) t->SetEnabled(show);
}

BRAMBLE_COMPONENT(ProgressNoticeScript) {}

}  // namespace game
