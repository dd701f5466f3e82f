#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/fx/sorting_layer_cache.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"

namespace engine {

/// A ribbon left behind a moving object: points are dropped as the object moves and each lives
/// `time` seconds of game time, so the trail is as long as the path of the last `time` seconds.
/// The game shortens a speed boost's trail by lowering `time` and ends it with time 0 and the
/// renderer switched off. Drawn as one triangle strip, `startWidth`/`startColor` at the object.
class TrailRenderer : public Component {
  public:
    TrailRenderer() = default;
    ~TrailRenderer() override;

    /// Seconds a point lives; 0 or less removes every point.
    float time = 5;
    /// Width in world units at the object (start) and at the tail (end).
    float startWidth = 1, endWidth = 0;
    /// Colour at the object (start) and at the tail (end).
    Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
    /// A new point is dropped once the object is this far from the last one (world units).
    float minVertexDistance = 0.1f;
    /// While false no new points are dropped; the existing ones age out.
    bool emitting = true;
    /// Texture stretched along the trail; null draws plain colour.
    std::shared_ptr<Sprite> sprite;
    /// Draw layer name.
    std::string sortingLayerName = "Default";
    /// Order within the draw layer.
    int sortingOrder = 0;

    /// Removes every point (the trail starts again from where the object is).
    void Clear();
    /// Number of points, the object's own position included while emitting.
    int PositionCount() const;
    /// Point `i`, from the oldest (0) to the newest (the object's position while emitting).
    Vec2 GetPosition(int i) const;
    /// Length of the path the trail covers, in world units.
    float Length() const;

    /// Drops and ages points for this frame (the fx system calls it after every move of the frame).
    void Sample();
    /// Submits the strip to the frame's draw list (the fx system calls it).
    void Submit() const;

    void OnEnable() override;
    void OnDisable() override;

    /// Every enabled trail of an active object.
    static const std::vector<TrailRenderer*>& Enabled();

  private:
    struct Point {
        Vec2 pos;
        double born = 0;
    };
    // The points, oldest first: a queue in one vector that drops from the front by moving its
    // start and closes the gap now and then, so a trail sampled every frame allocates nothing
    // once it has its length.
    struct Points {
        std::vector<Point> v;
        size_t first = 0;
        bool empty() const { return first == v.size(); }
        size_t size() const { return v.size() - first; }
        const Point& front() const { return v[first]; }
        const Point& back() const { return v.back(); }
        const Point& operator[](size_t i) const { return v[first + i]; }
        void push_back(const Point& p) {
            if (first > 0 && first * 2 >= v.size()) {
                v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(first));
                first = 0;
            }
            v.push_back(p);
        }
        void pop_front() { ++first; }
        void clear() {
            v.clear();
            first = 0;
        }
    } points_;
    Vec2 head_;
    bool hasHead_ = false;
    SortingLayerCache layer_;
    mutable std::vector<Vec2> path_;
    mutable std::vector<float> along_;  // distance of each point of path_ from the object
    mutable std::vector<Vertex> vertices_;
    mutable std::vector<int> indices_;
    bool listed_ = false;
};

}  // namespace engine
