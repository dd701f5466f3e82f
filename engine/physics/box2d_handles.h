#pragma once

// Owners of Box2D bodies and fixtures. Box2D hands out raw pointers that die with their world;
// these handles give each one a single owner that destroys it, or lets go of it when the world
// went first.

class b2Body;
class b2Fixture;

namespace engine {

/// Owns one Box2D body; destroying the handle destroys the body (and its fixtures).
class BodyHandle {
  public:
    /// No body.
    BodyHandle() = default;
    /// Takes ownership of `body`.
    explicit BodyHandle(b2Body* body) : body_(body) {}
    ~BodyHandle() { Reset(); }
    BodyHandle(BodyHandle&& other) noexcept : body_(other.Release()) {}
    BodyHandle& operator=(BodyHandle&& other) noexcept;
    BodyHandle(const BodyHandle&) = delete;
    BodyHandle& operator=(const BodyHandle&) = delete;

    /// The body, or nullptr.
    b2Body* get() const { return body_; }
    b2Body* operator->() const { return body_; }
    explicit operator bool() const { return body_ != nullptr; }
    /// Destroys the body now (the world must not be stepping).
    void Reset();
    /// Gives the body up without destroying it (its world is being destroyed).
    b2Body* Release() {
        b2Body* b = body_;
        body_ = nullptr;
        return b;
    }

  private:
    b2Body* body_ = nullptr;
};

/// Owns one fixture of a body; destroying the handle removes the fixture from its body.
class FixtureHandle {
  public:
    /// No fixture.
    FixtureHandle() = default;
    /// Takes ownership of `fixture`.
    explicit FixtureHandle(b2Fixture* fixture) : fixture_(fixture) {}
    ~FixtureHandle() { Reset(); }
    FixtureHandle(FixtureHandle&& other) noexcept : fixture_(other.Release()) {}
    FixtureHandle& operator=(FixtureHandle&& other) noexcept;
    FixtureHandle(const FixtureHandle&) = delete;
    FixtureHandle& operator=(const FixtureHandle&) = delete;

    /// The fixture, or nullptr.
    b2Fixture* get() const { return fixture_; }
    b2Fixture* operator->() const { return fixture_; }
    explicit operator bool() const { return fixture_ != nullptr; }
    /// Removes the fixture from its body now (the world must not be stepping).
    void Reset();
    /// Gives the fixture up without destroying it (its world is being destroyed).
    b2Fixture* Release() {
        b2Fixture* f = fixture_;
        fixture_ = nullptr;
        return f;
    }

  private:
    b2Fixture* fixture_ = nullptr;
};

}  // namespace engine
