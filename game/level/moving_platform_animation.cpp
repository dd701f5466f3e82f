/*
 * Takes a wheeled platform through a one-way sequence held in flags: waiting, moving, descending
 * (heightObtained) and finished (stop). Start looks up the character and gives the wheels a first
 * impulse. Update then waits for the character, spins the wheels each frame and, with
 * fromUpToDown, shifts the platform through Rise.
 */
#include "game/level/moving_platform_animation.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody2d.h"
#include "game/level/character_controller_script.h"

namespace game {

namespace {

// The platform starts when the character is this close.
constexpr float kStartDistance = 12;

// Moves `t` by `amount` along its own up direction (a translation in its own axes).
void Rise(engine::Transform& t, float amount) {
    float turn = t.Rotation() * 3.14159265f / 180;
    engine::Vec3 p = t.Position();
    // At rotation 0 the whole amount goes to y; at 90 degrees sin is 1, so it goes to negative x
    // instead.
    t.SetPosition({p.x - std::sin(turn) * amount, p.y + std::cos(turn) * amount, p.z});
}

}  // namespace

void MovingPlatformAnimation::Start() {
    heightObtained = false;
    stop = false;
    myCharacter = CharacterControllerScript::FindPlayer();
    for (auto& w : wheel)
        if (auto* rb = w ? w->GetComponent<engine::Rigidbody2D>() : nullptr)
            rb->AddTorque(torque, engine::ForceMode2D::Impulse);
}

void MovingPlatformAnimation::Update() {
    if (stop) return;
    if (!move) {
        if (myCharacter &&
            (myCharacter->transform().Position() - transform().Position()).Length() <= kStartDistance)
            move = true;
        // This also returns on the frame that sets move, so motion begins one frame later.
        return;
    }
    for (auto& w : wheel)
        if (auto* rb = w ? w->GetComponent<engine::Rigidbody2D>() : nullptr) rb->SetAngularVelocity(speed);
    if (!fromUpToDown) return;  // the wheels keep turning for good
    float step = speedOfPlatform * engine::Time::deltaTime();
    // The height is tested before the step, so an upright platform under an unscaled parent at 2.9
    // with maxHeight 3 and step 0.2 ends at 3.1.
    if (transform().LocalPosition().y < maxHeight && !heightObtained) {
        Rise(transform(), step);
        return;
    }
    // Latches the descent; without it, the first step back below maxHeight would start the rise
    // again.
    heightObtained = true;
    if (transform().LocalPosition().y > minHeight) {
        Rise(transform(), -step);
        return;
    }
    heightObtained = false;
    stop = true;
}

BRAMBLE_COMPONENT(MovingPlatformAnimation) {
    r.Field("speedOfPlatform", &MovingPlatformAnimation::speedOfPlatform)
        .Field("fromUpToDown", &MovingPlatformAnimation::fromUpToDown)
        .Field("maxHeight", &MovingPlatformAnimation::maxHeight)
        .Field("minHeight", &MovingPlatformAnimation::minHeight)
        .Field("wheel", &MovingPlatformAnimation::wheel)
        .Field("torque", &MovingPlatformAnimation::torque)
        .Field("speed", &MovingPlatformAnimation::speed);
}

}  // namespace game
