#include "engine/fx/fx_system.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/fx/parallax_layer.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/sprite_mesh_part.h"
#include "engine/fx/trail_renderer.h"
#include "engine/fx/view_backdrop.h"
#include "engine/fx/virtual_camera.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace engine {

void FxSystem::ApplyVirtualCamera() {
    VirtualCamera* live = VirtualCamera::Live();
    if (!live) {
        lastLive_ = nullptr;
        return;
    }
    Camera* cam = Camera::main();
    // The lens is given when this camera becomes live and when the game changes it, before the
    // step, which measures the view by the camera's size.
    if (cam && (lastLive_.get() != live || lastLens_ != live->orthographicSize)) {
        cam->orthographicSize = live->orthographicSize;
        lastLens_ = live->orthographicSize;
        lastLive_ = live->SelfRef<VirtualCamera>();
    }
    live->Step(Time::deltaTime());
    if (!cam) return;
    Vec3 at = live->transform().Position();
    Transform& ct = cam->transform();
    if (&ct != &live->transform()) ct.SetPosition({at.x, at.y, ct.Position().z});
}

void FxSystem::Render() {
    // The live virtual camera moves the main camera last in the frame, after every LateUpdate
    // (a follow component of the game included); the background layers follow where it went.
    ApplyVirtualCamera();
    if (Camera* cam = Camera::main()) {
        for (ParallaxLayer* layer : ParallaxLayer::Enabled()) layer->Place(*cam);
        for (ViewBackdrop* backdrop : ViewBackdrop::Enabled()) backdrop->Place(*cam);
    }
    for (TrailRenderer* t : TrailRenderer::Enabled()) t->Sample();
    if (!IsDrawingFrame()) return;
    if (Camera* cam = Camera::main())
        for (ParallaxLayer* layer : ParallaxLayer::Enabled()) layer->SubmitBelow(*cam);
    for (ParticleSystem* p : ParticleSystem::Enabled()) p->Submit();
    for (TrailRenderer* t : TrailRenderer::Enabled()) t->Submit();
    for (SpriteMeshPart* m : SpriteMeshPart::Enabled()) m->Submit();
}

FxSystem& AddFxSystem(Engine& engine) {
    if (engine.GetSystem<Renderer>())
        Log::Warning("fx system added after the renderer: the virtual camera's view is drawn a frame late");
    return engine.AddSystem(std::make_unique<FxSystem>());
}

}  // namespace engine
