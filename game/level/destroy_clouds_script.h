#pragma once

#include "engine/core/component.h"

namespace game {

/// The cloud remover, placed where the clouds end: a cloud that enters its trigger is destroyed
/// and the oldest entry of the main camera's CloudAnimation.clouds is dropped.
class DestroyCloudsScript : public engine::Component {
  public:
    /// Destroys a collider tagged "cloud"; others are ignored.
    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace game
