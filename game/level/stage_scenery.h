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

/// What one level looks like within its stage's style: other pictures for the stage's background
/// layers and the back picture, and tints over them. An empty picture keeps the stage's own.
struct LevelLook {
    /// The picture behind everything; none: the stage's.
    std::shared_ptr<engine::Sprite> back;
    /// The back picture's tint.
    engine::Color backColor{1, 1, 1, 1};
    /// One picture per background layer of the stage (the order of StageLook::scenery), shown by
    /// every strip of the layer; a missing or empty one keeps the layer's own.
    std::vector<std::shared_ptr<engine::Sprite>> layers;
    /// One tint per background layer, in the same order; a missing one is white.
    std::vector<engine::Color> tints;
};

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
    /// The stage's levels' own looks, the first level first (a level past the end, or a scene
    /// that gives none, shows the stage's pictures untinted).
    std::vector<LevelLook> levels;
};

/// A scene's backdrop for the chosen stage (GameManager::selectedStage), in the level scene and
/// the level selection: shows that stage's background layers and hides the others, gives the
/// back picture and the camera the stage's colours and switches the clouds on or off. It does so
/// when the scene is built, before the first frame is drawn. A stage without a look of its own
/// gets the first stage's. Within the stage, the level about to be played (see LevelToPlay) gets
/// its own pictures and tints where the look gives them.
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
    /// Shows the look of `stage` (0-based; out of range: the first look) for its level `level`
    /// (0-based; without a look of its own: the stage's pictures, untinted).
    void Show(int stage, int level = -1);
    /// The index of the look on show, -1 before the first Show.
    int shown() const { return shown_; }
    /// The level the level scene is about to start: the one played before on a replay or a next
    /// level (whose number is already counted on), otherwise the selection's.
    static int LevelToPlay();

  private:
    /// A background picture's renderer and what the scene gave it, put back before a look
    /// changes it.
    struct Original {
        engine::Ref<engine::SpriteRenderer> renderer;
        std::shared_ptr<engine::Sprite> sprite;
        engine::Color color;
    };
    void Remember();
    void Restore();
    std::vector<Original> originals_;
    bool remembered_ = false;
    int shown_ = -1;
};

}  // namespace game

namespace engine {
template <>
struct RecordFields<game::LevelLook> {
    static constexpr auto Describe = [](auto&& fn) {
        fn("back", &game::LevelLook::back);
        fn("backColor", &game::LevelLook::backColor);
        fn("layers", &game::LevelLook::layers);
        fn("tints", &game::LevelLook::tints);
    };
};
template <>
struct RecordFields<game::StageLook> {
    static constexpr auto Describe = [](auto&& fn) {
        fn("scenery", &game::StageLook::scenery);
        fn("back", &game::StageLook::back);
        fn("backgroundColor", &game::StageLook::backgroundColor);
        fn("clouds", &game::StageLook::clouds);
        fn("levels", &game::StageLook::levels);
    };
};
}  // namespace engine
