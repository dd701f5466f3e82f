#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

/// An orthographic camera looking down the z axis at its object's x and y. Its view has the
/// aspect forced with SetAspect (the game forces 1700 / 960), letterboxed into the window; with
/// no forced aspect it fills the window.
class Camera : public Component {
  public:
    /// Half the view height in world units.
    float orthographicSize = 5;
    /// Colour of the view behind every sprite (the letterbox bars are black).
    Color backgroundColor{0.35f, 0.62f, 0.86f, 1};

    /// The enabled camera on an active object tagged "MainCamera", else the first enabled
    /// camera; nullptr when there is none.
    static Camera* main();
    /// Every enabled camera of an active object, in the order they were enabled.
    static const std::vector<Camera*>& Enabled();

    /// Forces the view's width / height; the view is letterboxed into the window.
    void SetAspect(float a) { forcedAspect_ = a; }
    /// Goes back to the window's own aspect.
    void ResetAspect() { forcedAspect_ = 0; }
    /// The view's width / height (the forced one, or the window's).
    float aspect() const;
    /// Where the view is drawn on the screen, in window pixels (top-left origin).
    Rect PixelRect() const;
    /// The world rectangle the camera sees.
    Rect ViewBounds() const;

    /// Window pixels (top-left origin) to the world; z of the result = camera z + screen.z.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// World point to window pixels (top-left origin); z = distance in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;

    /// Enabled cameras are listed for main().
    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

  private:
    float forcedAspect_ = 0;
    bool listed_ = false;
};

}  // namespace engine
