/*
 * Registers the level scene's component types with the engine in one function, grouped into actors
 * and scenery, end-of-run popups, and the head-up display with the tutorial. It only names the
 * types: StageScenery and UnlockAnnouncement, for example, describe their content fields in their
 * own source files with BRAMBLE_COMPONENT. A new level component needs both its header included
 * above and a line in the function.
 */
#include "game/level/register_level.h"

#include "engine/core/registry.h"
#include "game/level/camera.h"
#include "game/level/camera2d_follow.h"
#include "game/level/cannon_script.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/level/cloud_animation.h"
#include "game/level/coin_script.h"
#include "game/level/completion_pop_up.h"
#include "game/level/destroy_clouds_script.h"
#include "game/level/experience_bar.h"
#include "game/level/falling_crate.h"
#include "game/level/game_over_pop_up.h"
#include "game/level/ghost_run.h"
#include "game/level/honey_pot_pop_up.h"
#include "game/level/hud_panel.h"
#include "game/level/large_coin_script.h"
#include "game/level/level_up_pop_up.h"
#include "game/level/map_script.h"
#include "game/level/monster_script.h"
#include "game/level/moving_platform_animation.h"
#include "game/level/power_up_script.h"
#include "game/level/speed_boost_script.h"
#include "game/level/spring_board_script.h"
#include "game/level/stage_scenery.h"
#include "game/level/tutorial_panel.h"
#include "game/level/unlock_announcement.h"

namespace game {

void RegisterLevelComponents() {
    BRAMBLE_REGISTER(CharacterControllerScript);
    BRAMBLE_REGISTER(CharacterScript);
    BRAMBLE_REGISTER(MapScript);
    BRAMBLE_REGISTER(CoinScript);
    // The base classes MagnetFollower and CharacterContact are not listed, only types derived from
    // them, such as this one and MonsterScript.
    BRAMBLE_REGISTER(SpeedBoostScript);
    BRAMBLE_REGISTER(LargeCoinScript);
    BRAMBLE_REGISTER(MonsterScript);
    BRAMBLE_REGISTER(PowerUpScript);
    BRAMBLE_REGISTER(CannonScript);
    BRAMBLE_REGISTER(FallingCrate);
    BRAMBLE_REGISTER(SpringBoardScript);
    BRAMBLE_REGISTER(Camera2DFollow);
    // The lower-case spelling is the type's real name, distinct from engine::Camera, so it must
    // stay as it is.
    BRAMBLE_REGISTER(camera);
    BRAMBLE_REGISTER(MovingPlatformAnimation);
    BRAMBLE_REGISTER(CloudAnimation);
    BRAMBLE_REGISTER(DestroyCloudsScript);
    // Also used by the level selection, not just the level scene.
    BRAMBLE_REGISTER(StageScenery);
    // The popups of the end of a run.
    BRAMBLE_REGISTER(ExperienceBar);
    BRAMBLE_REGISTER(CompletionPopUp);
    BRAMBLE_REGISTER(HoneyPotPopUp);
    BRAMBLE_REGISTER(LevelUpPopUp);
    BRAMBLE_REGISTER(UnlockAnnouncement);
    BRAMBLE_REGISTER(GameOverPopUp);
    // The head-up display and the tutorial.
    BRAMBLE_REGISTER(HudPanel);
    BRAMBLE_REGISTER(GhostRun);
    BRAMBLE_REGISTER(TutorialPanel);
}

}  // namespace game
