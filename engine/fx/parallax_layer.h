#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Camera;

/// A background layer that scrolls slower than the world and never runs out. It follows the
/// main camera's x by `follow` (0: fixed in the world like the lanes, 1: fixed to the view like
/// the sky) and repeats every `width` world units: the fx system places it after the virtual
/// camera has moved the main camera, just before drawing, so it fills the view from the first
/// frame wherever the camera is. Give the object a SpriteRenderer in Tiled mode that is at least
/// the view's width plus twice `width` wide.
class ParallaxLayer : public Component {
  public:
    /// Share of the camera's horizontal movement the layer follows, 0..1.
    float follow = 0.5f;
    /// Width (world units) after which the layer's picture repeats.
    float width = 17;
    /// The layer's pictures carry their lowest row of texels on down to the bottom of the view,
    /// wherever the camera goes: a near backdrop whose foot must never show what is behind it.
    bool reachBottom = false;

    ~ParallaxLayer() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Puts the layer where `camera` sees it (the fx system calls it each frame).
    void Place(const Camera& camera);
    /// With reachBottom: submits, under each picture of the layer whose foot is above the bottom
    /// of `camera`'s view, its lowest row stretched down to there (the fx system calls it on
    /// drawn frames, after Place).
    void SubmitBelow(const Camera& camera) const;
    /// The enabled layers.
    static const std::vector<ParallaxLayer*>& Enabled();

  private:
    bool listed_ = false;
    bool placed_ = false;
    float originX_ = 0;  // the layer's x in the content, where the pattern starts at camera x 0
};

}  // namespace engine
