#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class Camera;
class GameObject;
class Sprite;
class SpriteRenderer;
}  // namespace engine

namespace game {

class CloudAnimation;

/// What one stage looks like behind the play.
struct StageLook {
    /// The stage's background objects (parallax strips); shown only while this stage plays.
    std::vector<engine::Ref<engine::GameObject>> scenery;
    /// The picture that fills the view behind everything (a sky, the depth of a cave).
    std::shared_ptr<engine::Sprite> back;
    /// The camera's clear colour, seen wherever nothing is drawn.
    engine::Color backgroundColor{0, 0, 0, 1};
    /// Whether clouds drift across the view.
    bool clouds = true;
};

/// A scene's backdrop for the chosen stage (GameManager::selectedStage), in the level scene and
/// the level selection: shows that stage's background layers and hides the others, gives the
/// back picture and the camera the stage's colours and switches the clouds on or off. It does so
/// when the scene is built, before the first frame is drawn. A stage without a look of its own
/// gets the first stage's.
class StageScenery : public engine::Component {
  public:
    /// One look per stage, the first stage first.
    std::vector<StageLook> looks;
    /// The camera whose clear colour follows the stage.
    engine::Ref<engine::Camera> camera;
    /// The renderer of the picture behind everything.
    engine::Ref<engine::SpriteRenderer> back;
    /// The clouds, switched off in a stage without them (none in a scene without clouds).
    engine::Ref<CloudAnimation> clouds;

    void CheckContent() override;
    void Awake() override;
    /// Shows the look of `stage` (0-based; out of range: the first look).
    void Show(int stage);
    /// The index of the look on show, -1 before the first Show.
    int shown() const { return shown_; }

  private:
    int shown_ = -1;
};

}  // namespace game

namespace engine {
template <>
struct RecordFields<game::StageLook> {
    static constexpr auto Describe = [](auto&& fn) {
        fn("scenery", &game::StageLook::scenery);
        fn("back", &game::StageLook::back);
        fn("backgroundColor", &game::StageLook::backgroundColor);
        fn("clouds", &game::StageLook::clouds);
    };
};
}  // namespace engine
