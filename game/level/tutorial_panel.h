#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine

namespace game {

/// The tutorial shown on the first level ever played: one page at a time, a Next button and,
/// on the last page, a Finish button in its place.
class TutorialPanel : public engine::Component {
  public:
    /// Shows the current page.
    engine::Ref<engine::Image> page;
    /// Turns to the next page.
    engine::Ref<engine::GameObject> nextButton;
    /// Closes the tutorial; shown on the last page.
    engine::Ref<engine::GameObject> finishButton;

    /// Shows `sprite`; on the `last` page Finish takes Next's place.
    void ShowPage(const std::shared_ptr<engine::Sprite>& sprite, bool last);
};

}  // namespace game
