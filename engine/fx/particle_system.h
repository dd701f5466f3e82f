#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/math.h"
#include "engine/fx/sorting_layer_cache.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"

namespace engine {

/// Where new particles appear and which way they fly, in the system's own axes.
enum class ParticleShape {
    Cone,    ///< from a line of width 2 x radius across local x, fanning out by up to `angle` from local up
    Circle,  ///< anywhere in a disc of `radius`, flying outward from its centre
    Box,     ///< anywhere in a box of `boxSize`, flying along local up
};

/// The space live particles move in.
enum class SimulationSpace {
    Local,  ///< they move with the system's object (a trail of sparks stuck to the character)
    World,  ///< once emitted they stay where they are while the object moves on
};

/// A number of particles emitted at once, `time` seconds into each cycle.
struct ParticleBurst {
    /// Seconds into the cycle.
    float time = 0;
    /// Particles emitted.
    int count = 10;
};

/// A particle effect: emits small sprites (or plain squares) from a shape, moves them under
/// gravity and fades and sizes them over their lifetime. Ranges are [min, max] picked with the
/// engine's seeded random source. The object's rotation and scale (its parents' included) apply:
/// an effect scaled to 0 draws nothing. Runs in game time unless `useUnscaledTime`.
class ParticleSystem : public Component {
  public:
    ParticleSystem() = default;
    ~ParticleSystem() override;

    // Main
    /// Length of one emission cycle, in seconds.
    float duration = 5;
    /// Start a new cycle when one ends; otherwise emission ends after `duration`.
    bool looping = true;
    /// Start playing each time the object becomes active.
    bool playOnAwake = true;
    /// Seconds a particle lives, [min, max].
    Vec2 startLifetime{1, 1};
    /// Speed at emission in world units per second, [min, max].
    Vec2 startSpeed{5, 5};
    /// Size at emission in world units, [min, max].
    Vec2 startSize{0.2f, 0.2f};
    /// Rotation at emission in degrees, [min, max].
    Vec2 startRotation{0, 0};
    /// Colour at emission: a random mix between these two.
    Color startColorMin{1, 1, 1, 1}, startColorMax{1, 1, 1, 1};
    /// Acceleration in world units per second squared, in the simulation space's axes.
    Vec2 gravity{0, 0};
    /// Local or world simulation.
    SimulationSpace simulationSpace = SimulationSpace::Local;
    /// Count real seconds, so the effect plays while the game is paused (interface effects).
    bool useUnscaledTime = false;
    /// Most live particles; emission beyond it is dropped.
    int maxParticles = 1000;

    // Emission and shape
    /// Particles per second while emitting.
    float rateOverTime = 10;
    /// Bursts within each cycle.
    std::vector<ParticleBurst> bursts;
    /// Emitter shape.
    ParticleShape shape = ParticleShape::Cone;
    /// Cone half-angle in degrees.
    float angle = 25;
    /// Cone half-width or circle radius, in world units.
    float radius = 1;
    /// Box size in world units.
    Vec2 boxSize{1, 1};

    // Over lifetime
    /// Colour multiplied in from birth (start) to death (end).
    Color colorOverLifetimeStart{1, 1, 1, 1}, colorOverLifetimeEnd{1, 1, 1, 1};
    /// Size multiplied from birth (start) to death (end).
    float sizeOverLifetimeStart = 1, sizeOverLifetimeEnd = 1;

    // Drawing
    /// Picture of each particle (its aspect is kept, width = size); null draws plain squares.
    std::shared_ptr<Sprite> sprite;
    /// Draw layer name; the game moves the character's effects between layers.
    std::string sortingLayerName = "Default";
    /// Order within the draw layer.
    int sortingOrder = 0;

    /// Starts emitting from the start of a cycle. A looping system that is already emitting goes
    /// on undisturbed; a one-shot system restarts its cycle (its bursts fire again), keeping the
    /// particles already alive.
    void Play();
    /// Stops emitting; live particles finish their lives. With `clear` they vanish at once.
    void Stop(bool clear = false);
    /// Removes every live particle.
    void Clear();
    /// Emits `count` particles now, playing or not.
    void Emit(int count);
    /// Advances the effect by `dt` seconds (the component's Update does this every frame).
    void Simulate(float dt);

    /// True from Play until Stop, or until a one-shot cycle has ended and its particles died.
    bool isPlaying() const { return playing_; }
    /// True while new particles are being emitted.
    bool isEmitting() const { return playing_ && emitting_; }
    /// Number of live particles.
    int particleCount() const { return static_cast<int>(particles_.size()); }
    /// Seconds into the current cycle.
    float time() const { return time_; }
    /// True while playing or any particle is alive.
    bool IsAlive() const { return isPlaying() || !particles_.empty(); }

    /// Submits the live particles to the frame's draw list (the fx system calls it).
    void Submit() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Every enabled system of an active object.
    static const std::vector<ParticleSystem*>& Enabled();
    /// Every particle is drawn at this much of its opacity (1 by default): the game tones bright
    /// effects down for players who ask for fewer flashes. Drawing only: the particles live,
    /// move and use the random source as before.
    static void SetDrawnOpacity(float opacity);
    static float DrawnOpacity();

    /// One live particle, in the simulation space.
    struct Particle {
        /// Position and velocity in the simulation space (world units, per second).
        Vec2 pos, velocity;
        /// Seconds lived and to live, size at birth (world units), rotation (degrees).
        float age = 0, lifetime = 1, size = 1, rotation = 0;
        /// Colour at birth.
        Color color;
    };
    /// The live particles (read-only; for tests and tools).
    const std::vector<Particle>& particles() const { return particles_; }

  private:
    void EmitOne();
    void EmitOver(float from, float to, bool closedEnd);

    std::vector<Particle> particles_;
    float time_ = 0;
    float rateCarry_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    SortingLayerCache layer_;
    mutable std::vector<Vertex> vertices_;
    mutable std::vector<int> indices_;
    bool listed_ = false;
};

/// Content names: "Cone", "Circle", "Box".
template <>
struct FieldTraits<ParticleShape> {
    static void Read(const nlohmann::json& j, ParticleShape& out, LoadContext& ctx, std::string_view f);
};
/// Content names: "Local", "World".
template <>
struct FieldTraits<SimulationSpace> {
    static void Read(const nlohmann::json& j, SimulationSpace& out, LoadContext& ctx, std::string_view f);
};
/// A burst in content: {"time": 0, "count": 12}.
template <>
struct RecordFields<ParticleBurst> {
    static constexpr auto Describe = [](auto&& fn) {
        fn("time", &ParticleBurst::time);
        fn("count", &ParticleBurst::count);
    };
};

}  // namespace engine
