/*
 * Emits particles in cycles, ages and moves them, and turns the live ones into a single batch of
 * quads. Each Update runs Simulate, which first moves what is already alive, then walks the time
 * step through the emission cycles; each slice of a cycle works out its share of the rate and its
 * bursts, and particles are born one at a time from the shape. Submit later reads the same
 * particle list without changing it and rebuilds its vertex buffers from empty. Enabling puts the
 * system in a shared list for drawing; disabling takes it out and drops its particles.
 */
#include "engine/fx/particle_system.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/draw_list.h"

namespace engine {

namespace {

std::vector<ParticleSystem*>& List() {
    static std::vector<ParticleSystem*> systems;
    return systems;
}

// Most cycles one step may run through (a tiny looping duration must not stall the frame).
constexpr int kMaxCyclesPerStep = 64;
// Keeps a zero or negative duration from looping without using up time. At this shortest cycle the
// cap above covers 64 x 0.01 = 0.64 s of a step; what is left of a longer step is dropped.
constexpr float kMinDuration = 0.01f;

// The ends may come in either order: {5, 2} picks from the same range as {2, 5}.
float Pick(Vec2 range) {
    return Random::Range(std::min(range.x, range.y), std::max(range.x, range.y));
}

// Turns counter-clockwise for positive degrees: {0, 1} by 90 gives {-1, 0}.
Vec2 Rotated(Vec2 v, float degrees) {
    float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

ParticleSystem::~ParticleSystem() {
    OnDisable();
}

void ParticleSystem::OnEnable() {
    if (!listed_) List().push_back(this);
    listed_ = true;
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    // The flag makes a second call harmless, which matters because the destructor calls this again
    // after a normal disable.
    if (listed_) std::erase(List(), this);
    listed_ = false;
    Stop(true);
}

const std::vector<ParticleSystem*>& ParticleSystem::Enabled() {
    return List();
}

void ParticleSystem::Play() {
    // Only a looping system still emitting is left alone. After Stop, or for a one-shot, the cycle
    // time and the fractional particle count start again from zero.
    if (playing_ && emitting_ && looping) return;
    playing_ = emitting_ = true;
    time_ = 0;
    rateCarry_ = 0;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = emitting_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::Update() {
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Live particles age, die and move; the ones born in this step start next step.
    for (Particle& p : particles_) p.age += dt;
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    for (Particle& p : particles_) {
        // Velocity changes before position, so this step's gravity already counts in this step's
        // move. Swapping the two lines would change every path.
        p.velocity += gravity * dt;
        p.pos += p.velocity * dt;
    }

    // Emission over this step, cycle by cycle
    float cycle = std::max(duration, kMinDuration);
    float left = dt;
    // A step may cross cycle ends. With a duration of 1, time_ at 0.9 and dt 0.3, the first pass
    // emits over 0.9 to 1.0 and leaves 0.2; the second emits over 0 to 0.2.
    for (int n = 0; playing_ && emitting_ && left > 0 && n < kMaxCyclesPerStep; ++n) {
        float end = time_ + left;
        if (end < cycle) {
            EmitOver(time_, end, false);
            time_ = end;
            break;
        }
        EmitOver(time_, cycle, true);
        left = end - cycle;
        if (!looping) {
            emitting_ = false;
            time_ = cycle;
            break;
        }
        time_ = 0;
    }
    // A one-shot stays playing after its emission ends, until the last particle has died.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::EmitOver(float from, float to, bool closedEnd) {
    // The fraction is carried between steps, or a low rate would never emit. At 10 per second and
    // 0.016 s steps, 0.16 is added each time; the seventh step reaches 1.12, emits one and keeps
    // 0.12.
    rateCarry_ += std::max(0.0f, rateOverTime) * (to - from);
    auto n = static_cast<int>(std::floor(rateCarry_));
    rateCarry_ -= static_cast<float>(n);
    Emit(n);
    // Slices include their start but not their end, so a burst on the border of two steps fires
    // once. Only the slice that finishes a cycle includes its end, so a burst timed exactly at the
    // duration still fires.
    for (const ParticleBurst& b : bursts)
        if (b.time >= from && (b.time < to || (closedEnd && b.time <= to))) Emit(b.count);
}

void ParticleSystem::EmitOne() {
    // A full system returns before drawing any random numbers, so dropped particles don't advance
    // the random source.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    // Place and direction in the system's own axes
    Vec2 local, dir{0, 1};
    switch (shape) {
        case ParticleShape::Cone: {
            float u = Random::Range(-1.0f, 1.0f);
            local = {u * radius, 0};
            // One random number sets both place and lean: u = 1 starts at the right end and tilts
            // right by the full angle, while u = 0 goes straight up.
            dir = Rotated({0, 1}, -u * angle);
            break;
        }
        case ParticleShape::Circle: {
            dir = Rotated({1, 0}, Random::Range(0.0f, 360.0f));
            // The square root spreads particles evenly by area. A draw of 0.25 gives half the
            // radius, and that inner disc is a quarter of the whole; without it they would crowd
            // the centre.
            local = dir * (radius * std::sqrt(Random::value()));
            break;
        }
        case ParticleShape::Box:
            local = {Random::Range(-0.5f, 0.5f) * boxSize.x, Random::Range(-0.5f, 0.5f) * boxSize.y};
            break;
    }
    Particle p;
    p.velocity = dir * Pick(startSpeed);
    // Kept above zero because Submit divides age by lifetime.
    p.lifetime = std::max(1e-4f, Pick(startLifetime));
    p.size = Pick(startSize);
    p.rotation = Pick(startRotation);
    p.color = Lerp(startColorMin, startColorMax, Random::value());
    p.pos = local;
    if (simulationSpace == SimulationSpace::World) {
        // Baked into the world now: the object's rotation and scale shape the burst.
        const Transform& t = transform();
        Vec3 at = t.TransformPoint(Vec3(local));
        // Subtracting the transformed start point cancels the object's position, leaving the
        // velocity with just its rotation and scale.
        p.velocity = (t.TransformPoint(Vec3(local + p.velocity)) - at).XY();
        p.pos = at.XY();
        p.rotation += t.Rotation();
    }
    particles_.push_back(p);
}

namespace {
// Shared by all particle systems, not held per effect.
float drawnOpacity = 1;
}  // namespace

void ParticleSystem::SetDrawnOpacity(float opacity) {
    drawnOpacity = std::clamp(opacity, 0.0f, 1.0f);
}

float ParticleSystem::DrawnOpacity() {
    return drawnOpacity;
}

void ParticleSystem::Submit() const {
    if (particles_.empty() || !IsDrawingFrame()) return;
    const Transform& t = transform();
    Vec3 scale = t.LossyScale();
    float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
    if (sx <= 0 || sy <= 0) return;
    float aspect = sprite && sprite->width > 0
                       ? static_cast<float>(sprite->height) / static_cast<float>(sprite->width)
                       : 1;
    bool local = simulationSpace == SimulationSpace::Local;
    // World particles took the object's rotation when they were emitted, so adding it here would
    // turn them twice. Size is different: the object's current scale applies in both spaces.
    float turn = local ? t.Rotation() : 0;
    vertices_.clear();
    indices_.clear();
    for (const Particle& p : particles_) {
        float f = p.age / p.lifetime;
        Color c = p.color * Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, f);
        c.a *= drawnOpacity;
        float size = p.size * Lerp(sizeOverLifetimeStart, sizeOverLifetimeEnd, f);
        if (c.a <= 0 || size <= 0) continue;
        Vec2 centre = local ? t.TransformPoint(Vec3(p.pos)).XY() : p.pos;
        // Height follows the picture's aspect: a 64 x 32 sprite at size 0.2 and scale 1 is drawn
        // 0.2 wide and 0.1 high.
        float hw = size * 0.5f * sx, hh = size * aspect * 0.5f * sy;
        float rot = p.rotation + turn;
        auto first = static_cast<int>(vertices_.size());
        // Lower-left, upper-left, upper-right, lower-right; v runs down the picture.
        const Vec2 corners[4] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
        const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        for (int i = 0; i < 4; ++i) vertices_.push_back({centre + Rotated(corners[i], rot), c, uvs[i]});
        // Two triangles share the lower-left to upper-right diagonal. Indices are offset by
        // `first` because all quads go into one buffer.
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(first + i);
    }
    if (indices_.empty()) return;
    DrawGeometry(vertices_, indices_, sprite.get(), layer_.Get(sortingLayerName), sortingOrder,
                 t.Position().z);
}

void FieldTraits<ParticleShape>::Read(const nlohmann::json& j, ParticleShape& out, LoadContext& ctx,
                                      std::string_view f) {
    // Names must match exactly, case included. On a failure `out` keeps the value it had.
    std::string name = j.is_string() ? j.get<std::string>() : "";
    if (name == "Cone")
        out = ParticleShape::Cone;
    else if (name == "Circle")
        out = ParticleShape::Circle;
    else if (name == "Box")
        out = ParticleShape::Box;
    else
        ctx.Fail(f, "\"Cone\", \"Circle\" or \"Box\"", j);
}

void FieldTraits<SimulationSpace>::Read(const nlohmann::json& j, SimulationSpace& out, LoadContext& ctx,
                                        std::string_view f) {
    std::string name = j.is_string() ? j.get<std::string>() : "";
    if (name == "Local")
        out = SimulationSpace::Local;
    else if (name == "World")
        out = SimulationSpace::World;
    else
        ctx.Fail(f, "\"Local\" or \"World\"", j);
}

}  // namespace engine
