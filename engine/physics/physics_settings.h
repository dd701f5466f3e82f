#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"
#include "engine/physics/layer_mask.h"

namespace engine {

/// World-wide physics settings: gravity and which layers collide. In content they are the
/// "physics" section of project.json:
///
///     "physics": {
///         "gravity": [0, -9.81],
///         "ignore": [[13, 14], [16, "Lane2"]]
///     }
///
/// "gravity" is in metres per second squared (default (0, -9.81)). "ignore" lists pairs of
/// layers (numbers or names from "layers") whose colliders pass through each other and do not
/// touch triggers of the other; a pair works both ways, [a, a] makes a layer ignore itself.
/// Every other pair of layers collides.
struct PhysicsSettings {
    /// Gravity in metres per second squared.
    Vec2 gravity{0, -9.81f};
    /// Bit b of `collides[a]`: layer a meets layer b (kept symmetric).
    std::array<std::uint32_t, kLayerCount> collides;

    /// Default gravity, every layer meets every layer.
    PhysicsSettings() { collides.fill(0xFFFFFFFFu); }

    /// True if colliders on layers `a` and `b` collide (layers outside 0..31 count as 0).
    bool LayersCollide(int a, int b) const;
    /// Makes layers `a` and `b` ignore each other (or collide again with `ignore` false).
    void IgnoreLayerCollision(int a, int b, bool ignore = true);

    /// Reads a "physics" section (null gives the defaults). False with `error` set, naming
    /// `file` and the place, if the section is malformed.
    static bool FromJson(const nlohmann::json& section, PhysicsSettings& out, std::string& error,
                         const std::string& file = "project.json");
};

}  // namespace engine
