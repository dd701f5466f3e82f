#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/fx/sorting_layer_cache.h"
#include "engine/render/sprite.h"

namespace engine {

/// One body part of a character built from separate pictures (head, arm, leg, face): a sprite
/// drawn at its object's position, rotation and scale, so moving or animating the part's
/// object bends the character. The game sets every part's draw layer (the character changes
/// lanes) and colour (the character vanishes by alpha 0).
class SpriteMeshPart : public Component {
  public:
    SpriteMeshPart() = default;
    ~SpriteMeshPart() override;

    /// The part's picture; nothing is drawn while it is null. Its pivot is the joint.
    std::shared_ptr<Sprite> sprite;
    /// Tint and opacity multiplied with the picture.
    Color color{1, 1, 1, 1};
    /// Draw layer name (from the project's sortingLayers).
    std::string sortingLayerName = "Default";
    /// Order within the draw layer: higher draws on top (arm in front of the body).
    int sortingOrder = 0;
    /// Mirror the picture left-right / top-bottom.
    bool flipX = false, flipY = false;

    /// Submits the part to the frame's draw list (the fx system calls it).
    void Submit() const;
    /// Axis-aligned world bounds of the picture as drawn (its rotated box); a point at the
    /// object's position while there is no picture.
    Rect Bounds() const;

    void OnEnable() override;
    void OnDisable() override;

    /// Every enabled part of an active object.
    static const std::vector<SpriteMeshPart*>& Enabled();

  private:
    SortingLayerCache layer_;
    bool listed_ = false;
};

}  // namespace engine
