/*
 * Ties the effect components' C++ members to the string names that content uses for them, and
 * registers those components with the engine. Each block describes one component through `r`,
 * giving a name and a member pointer for every field or method it exposes; the function at the end
 * then registers the same set. The strings are the outward contract: a C++ member can be renamed
 * freely while its string stays, but changing a string breaks content written with the old one.
 */
#include "engine/fx/register_fx.h"

#include "engine/core/registry.h"
#include "engine/fx/parallax_layer.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/sprite_mesh_part.h"
#include "engine/fx/trail_renderer.h"
#include "engine/fx/view_backdrop.h"
#include "engine/fx/virtual_camera.h"

namespace engine {

// Covers all the public settings of the part; its drawing and bounds calls stay reachable from C++
// only.
BRAMBLE_COMPONENT(SpriteMeshPart) {
    r.Field("sprite", &SpriteMeshPart::sprite)
        .Field("color", &SpriteMeshPart::color)
        .Field("sortingLayerName", &SpriteMeshPart::sortingLayerName)
        .Field("sortingOrder", &SpriteMeshPart::sortingOrder)
        .Field("flipX", &SpriteMeshPart::flipX)
        .Field("flipY", &SpriteMeshPart::flipY);
}

// The enum fields and the bursts rely on the FieldTraits and RecordFields specialisations in
// particle_system.h. Only methods without parameters are bound here; Stop, Emit and Simulate each
// take one.
BRAMBLE_COMPONENT(ParticleSystem) {
    using P = ParticleSystem;
    r.Field("duration", &P::duration)
        .Field("looping", &P::looping)
        .Field("playOnAwake", &P::playOnAwake)
        .Field("startLifetime", &P::startLifetime)
        .Field("startSpeed", &P::startSpeed)
        .Field("startSize", &P::startSize)
        .Field("startRotation", &P::startRotation)
        .Field("startColorMin", &P::startColorMin)
        .Field("startColorMax", &P::startColorMax)
        .Field("gravity", &P::gravity)
        .Field("simulationSpace", &P::simulationSpace)
        .Field("useUnscaledTime", &P::useUnscaledTime)
        .Field("maxParticles", &P::maxParticles)
        .Field("rateOverTime", &P::rateOverTime)
        .Field("bursts", &P::bursts)
        .Field("shape", &P::shape)
        .Field("angle", &P::angle)
        .Field("radius", &P::radius)
        .Field("boxSize", &P::boxSize)
        .Field("colorOverLifetimeStart", &P::colorOverLifetimeStart)
        .Field("colorOverLifetimeEnd", &P::colorOverLifetimeEnd)
        .Field("sizeOverLifetimeStart", &P::sizeOverLifetimeStart)
        .Field("sizeOverLifetimeEnd", &P::sizeOverLifetimeEnd)
        .Field("sprite", &P::sprite)
        .Field("sortingLayerName", &P::sortingLayerName)
        .Field("sortingOrder", &P::sortingOrder)
        .Method("Play", &P::Play)
        .Method("Clear", &P::Clear);
}

BRAMBLE_COMPONENT(TrailRenderer) {
    r.Field("time", &TrailRenderer::time)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("sprite", &TrailRenderer::sprite)
        .Field("sortingLayerName", &TrailRenderer::sortingLayerName)
        .Field("sortingOrder", &TrailRenderer::sortingOrder)
        .Method("Clear", &TrailRenderer::Clear);
}

// The fx system compares orthographicSize with the last value it applied, so a change made while
// this camera is live reaches the main camera on the next Render.
BRAMBLE_COMPONENT(VirtualCamera) {
    r.Field("follow", &VirtualCamera::follow)
        .Field("orthographicSize", &VirtualCamera::orthographicSize)
        .Field("offset", &VirtualCamera::offset)
        .Field("damping", &VirtualCamera::damping)
        .Field("priority", &VirtualCamera::priority)
        .Field("confine", &VirtualCamera::confine)
        .Field("confineMin", &VirtualCamera::confineMin)
        .Field("confineMax", &VirtualCamera::confineMax)
        .Field("boundFollow", &VirtualCamera::boundFollow)
        .Field("followMin", &VirtualCamera::followMin)
        .Field("followMax", &VirtualCamera::followMax)
        .Field("keepInView", &VirtualCamera::keepInView)
        .Field("keepMargin", &VirtualCamera::keepMargin)
        .Method("SnapToFollow", &VirtualCamera::SnapToFollow);
}

// The starting x has no field of its own: the layer takes it from its object's position the first
// time it is placed.
BRAMBLE_COMPONENT(ParallaxLayer) {
    r.Field("follow", &ParallaxLayer::follow)
        .Field("width", &ParallaxLayer::width)
        .Field("reachBottom", &ParallaxLayer::reachBottom);
}

BRAMBLE_COMPONENT(ViewBackdrop) {
    r.Field("margin", &ViewBackdrop::margin);
}

// The list matches the blocks above one for one, so a component added to this file needs both a
// block and a line here.
void RegisterFxComponents() {
    BRAMBLE_REGISTER(SpriteMeshPart);
    BRAMBLE_REGISTER(ParticleSystem);
    BRAMBLE_REGISTER(TrailRenderer);
    BRAMBLE_REGISTER(VirtualCamera);
    BRAMBLE_REGISTER(ParallaxLayer);
    BRAMBLE_REGISTER(ViewBackdrop);
}

}  // namespace engine
