/*
 * Keeps the list of enabled cameras and converts between window pixels and world units. OnEnable
 * and OnDisable maintain the list that main() searches. Both conversions start from PixelRect,
 * which letterboxes aspect() into the window, and from orthographicSize and the object's position,
 * so each undoes the other.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/screen.h"

namespace engine {

namespace {
std::vector<Camera*>& List() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

Camera* Camera::main() {
    for (Camera* c : List())
        if (c->gameObject().CompareTag("MainCamera")) return c;
    return List().empty() ? nullptr : List().front();
}

const std::vector<Camera*>& Camera::Enabled() {
    return List();
}

void Camera::OnEnable() {
    // The flag keeps a repeated enable from listing the camera twice.
    if (!listed_) List().push_back(this);
    listed_ = true;
}

void Camera::OnDisable() {
    if (listed_) std::erase(List(), this);
    listed_ = false;
}

// Unlists the camera so that main() cannot return a destroyed one.
Camera::~Camera() {
    OnDisable();
}

float Camera::aspect() const {
    if (forcedAspect_ > 0) return forcedAspect_;
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Rect Camera::PixelRect() const {
    return LetterboxRect(aspect(), static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

Rect Camera::ViewBounds() const {
    Vec3 p = transform().Position();
    float h = orthographicSize, w = orthographicSize * aspect();
    return {p.x - w, p.y - h, 2 * w, 2 * h};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Rect pr = PixelRect();
    Vec3 p = transform().Position();
    // With orthographicSize 5 and a view 960 pixels high, one pixel is 10 / 960 units. Window y
    // grows downwards, hence the subtraction for y below.
    float unitsPerPixel = 2 * orthographicSize / pr.h;
    return {p.x + (screen.x - (pr.x + pr.w * 0.5f)) * unitsPerPixel,
            p.y - (screen.y - (pr.y + pr.h * 0.5f)) * unitsPerPixel, p.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Rect pr = PixelRect();
    Vec3 p = transform().Position();
    float pixelsPerUnit = pr.h / (2 * orthographicSize);
    return {pr.x + pr.w * 0.5f + (world.x - p.x) * pixelsPerUnit,
            pr.y + pr.h * 0.5f - (world.y - p.y) * pixelsPerUnit, world.z - p.z};
}

}  // namespace engine
