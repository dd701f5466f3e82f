/*
 * Moves caught pickups towards the character by a share of the remaining distance each frame.
 */
#include "game/level/magnet_follower.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/level/character_controller_script.h"

namespace game {

void FlyTowards(engine::Transform& t, engine::Vec3 goal, float coinSpeed) {
    // With coinSpeed 5 and a frame of 0.02 s the share is 0.1: 10 units away moves 1 unit, the
    // next frame 0.9.
    t.SetPosition(engine::Lerp(t.Position(), goal, coinSpeed * engine::Time::deltaTime()));
}

void MagnetFollower::Start() {
    player = CharacterControllerScript::FindPlayer();
}

void MagnetFollower::Update() {
    if (!isMagnetActive || !player) return;
    // Aimed a little above the character's position.
    engine::Vec3 p = player->transform().Position();
    FlyTowards(transform(), {p.x, p.y + 0.5f, 0}, coinSpeed);
}

}  // namespace game
