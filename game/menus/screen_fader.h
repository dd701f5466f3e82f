#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/render/sprite.h"

namespace game {

/// A full-screen picture whose opacity slides towards covered (fade-out) or clear (fade-in),
/// drawn in the immediate-mode interface pass in front of everything else. Every scene has one;
/// it starts covered and fading in, so each scene opens from black.
class ScreenFader : public engine::Component {
  public:
    /// The fader of the current scene: the one created last; null when none is alive.
    static inline engine::Ref<ScreenFader> instance;

    /// Picture stretched over the whole screen (a plain dark square); none draws a dark rectangle.
    std::shared_ptr<engine::Sprite> FadingTexture;
    /// Change of opacity per second of game time; callers also wait this many real seconds.
    float FadingSpeed = 0.8f;
    /// Current opacity: 0 clear, 1 covered.
    float a = 1.0f;
    /// Depth among the immediate-mode drawing: lower is in front; -1000 covers the rest.
    int Depth = -1000;
    /// +1 fades out (towards covered), -1 fades in (towards clear).
    int FadingDirection = -1;

    /// Sets FadingDirection to `direction` (+1 out, -1 in).
    void sceneLoaded(int direction);

    /// Becomes the instance.
    void Awake() override;
    /// Moves the opacity by the frame's game time and draws the picture over the screen.
    void OnGUI() override;
};

}  // namespace game
