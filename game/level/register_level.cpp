#include "game/level/register_level.h"

#include "engine/core/registry.h"
#include "game/level/camera2d_follow.h"
#include "game/level/cannon_script.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/level/coin_script.h"
#include "game/level/large_coin_script.h"
#include "game/level/map_script.h"
#include "game/level/monster_script.h"
#include "game/level/power_up_script.h"
#include "game/level/speed_boost_script.h"
#include "game/level/spring_board_script.h"

namespace game {

void RegisterLevelComponents() {
    BRAMBLE_REGISTER(CharacterControllerScript);
    BRAMBLE_REGISTER(CharacterScript);
    BRAMBLE_REGISTER(MapScript);
    BRAMBLE_REGISTER(CoinScript);
    BRAMBLE_REGISTER(SpeedBoostScript);
    BRAMBLE_REGISTER(LargeCoinScript);
    BRAMBLE_REGISTER(MonsterScript);
    BRAMBLE_REGISTER(PowerUpScript);
    BRAMBLE_REGISTER(CannonScript);
    BRAMBLE_REGISTER(SpringBoardScript);
    BRAMBLE_REGISTER(Camera2DFollow);
}

}  // namespace game
