/*
 * Destroys the Box2D objects held by the two owning handles. Each Reset empties its handle through
 * Release first and then destroys via the object's own world or body, so an empty handle does
 * nothing.
 */
#include "engine/physics/box2d_handles.h"

#include <box2d/box2d.h>

namespace engine {

BodyHandle& BodyHandle::operator=(BodyHandle&& other) noexcept {
    if (this != &other) {
        Reset();
        body_ = other.Release();
    }
    return *this;
}

void BodyHandle::Reset() {
    if (b2Body* b = Release()) b->GetWorld()->DestroyBody(b);
}

FixtureHandle& FixtureHandle::operator=(FixtureHandle&& other) noexcept {
    if (this != &other) {
        Reset();
        fixture_ = other.Release();
    }
    return *this;
}

void FixtureHandle::Reset() {
    if (b2Fixture* f = Release()) f->GetBody()->DestroyFixture(f);
}

}  // namespace engine
