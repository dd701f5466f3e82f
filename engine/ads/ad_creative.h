#pragma once

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

namespace engine::ads {

/// The picture of one advert on screen: a copy of an interface template, kept across scene
/// loads, drawn over everything. The template may hold a button named "Close" (closes the
/// advert), a button named "Action" (the advert's call to action), a text named "Countdown"
/// (the video's time left, under an object "Watching") and an inactive object "Rewarded" shown
/// in place of "Watching" once the reward is earned. Without the template (tests, stripped
/// content) the advert still runs, unseen.
class AdCreative {
  public:
    AdCreative(const std::string& templateName, std::function<void()> onClose,
               std::function<void()> onAction);
    ~AdCreative();
    AdCreative(const AdCreative&) = delete;
    AdCreative& operator=(const AdCreative&) = delete;

    /// The copy's root object, or nullptr when nothing could be built.
    GameObject* root() const { return root_.get(); }
    /// Writes `text` into the "Countdown" text, if there is one.
    void SetCountdown(const std::string& text);
    /// Swaps "Watching" for "Rewarded".
    void ShowRewarded();
    /// Moves the creative's "Strip" element to the bottom edge of the screen.
    void PlaceAtBottom();

  private:
    Ref<GameObject> root_;
    Ref<Text> countdown_;
};

}  // namespace engine::ads
