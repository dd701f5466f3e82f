/*
 * Hands the component types of the menus and the scene flow to the engine's registry, one macro
 * call for each type. Their fields and callable methods are described apart from this, in
 * BRAMBLE_COMPONENT blocks such as the one for MainSelectionScript.
 */
#include "game/menus/register_menus.h"

#include "engine/core/registry.h"
#include "game/menus/assist_panel.h"
#include "game/menus/back_key_button.h"
#include "game/menus/calm_effects.h"
#include "game/menus/exit_pop_up.h"
#include "game/menus/go_to_next_scene_script.h"
#include "game/menus/level_selection_script.h"
#include "game/menus/loading_scene.h"
#include "game/menus/main_menu_script.h"
#include "game/menus/main_selection_script.h"
#include "game/menus/progress_notice_script.h"
#include "game/menus/screen_fader.h"
#include "game/menus/setting_script.h"
#include "game/menus/shape_marks.h"
#include "game/menus/store_character_entry.h"
#include "game/menus/store_item_entry.h"
#include "game/menus/store_item_slot.h"
#include "game/menus/store_script.h"
#include "game/menus/watch_best_run.h"

namespace game {

// A new menu component needs its header included above and a line here, besides the
// BRAMBLE_COMPONENT block in its own source.
void RegisterMenuComponents() {
    BRAMBLE_REGISTER(ScreenFader);
    BRAMBLE_REGISTER(GoToNextSceneScript);
    BRAMBLE_REGISTER(LoadingScene);
    BRAMBLE_REGISTER(MainMenuScript);
    BRAMBLE_REGISTER(MainSelectionScript);
    BRAMBLE_REGISTER(LevelSelectionScript);
    BRAMBLE_REGISTER(ProgressNoticeScript);
    BRAMBLE_REGISTER(StoreScript);
    BRAMBLE_REGISTER(StoreCharacterEntry);
    BRAMBLE_REGISTER(StoreItemEntry);
    BRAMBLE_REGISTER(StoreItemSlot);
    BRAMBLE_REGISTER(SettingScript);
    BRAMBLE_REGISTER(AssistPanel);
    BRAMBLE_REGISTER(ShapeMarks);
    BRAMBLE_REGISTER(CalmEffects);
    // The two watch types share the single include watch_best_run.h, so this list is one longer
    // than the component headers above.
    BRAMBLE_REGISTER(WatchBestRuns);
    BRAMBLE_REGISTER(WatchBestRunButton);
    BRAMBLE_REGISTER(ExitPopUp);
    BRAMBLE_REGISTER(BackKeyButton);
}

}  // namespace game
