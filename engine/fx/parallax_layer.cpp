/*
 * Keeps a list of enabled layers and, on each placement, moves a layer to the repeat of its
 * pattern nearest the camera.
 */
#include "engine/fx/parallax_layer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"

namespace engine {

namespace {

std::vector<ParallaxLayer*>& List() {
    static std::vector<ParallaxLayer*> layers;
    return layers;
}

}  // namespace

ParallaxLayer::~ParallaxLayer() {
    OnDisable();
}

void ParallaxLayer::OnEnable() {
    if (!listed_) List().push_back(this);
    listed_ = true;
}

void ParallaxLayer::OnDisable() {
    if (listed_) std::erase(List(), this);
    listed_ = false;
}

const std::vector<ParallaxLayer*>& ParallaxLayer::Enabled() {
    return List();
}

void ParallaxLayer::Place(const Camera& camera) {
    Vec3 p = transform().Position();
    // Taken once, because the position is overwritten below and would otherwise feed back into the
    // origin.
    if (!placed_) {
        originX_ = p.x;
        placed_ = true;
    }
    float cx = camera.transform().Position().x;
    // Where the pattern starts for this camera x, then the copy of it nearest the view's centre.
    float start = originX_ + cx * std::clamp(follow, 0.0f, 1.0f);
    // With origin 0, follow 0.5, width 17 and camera x 40, start is 20, the rounded quotient 1 and
    // x 37.
    float x = width > 0 ? start + width * std::round((cx - start) / width) : start;
    transform().SetPosition({x, p.y, p.z});
}

}  // namespace engine
