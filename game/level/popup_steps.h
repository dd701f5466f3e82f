// Small steps the level controller's popups share: sliding a part to a height, dimming the level
// behind a popup and the screen fader's fades.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "game/menus/screen_fader.h"
#include "game/state/game_manager.h"
#include "game/state/sound_manager.h"

namespace game::popup_steps {

/// Plays `clip` on the shared sound player, if there is one.
inline void PlayEffect(const std::shared_ptr<engine::AudioClip>& clip) {
    SoundManager::Effect(clip);
}

/// Starts the screen fader's fade-out (+1) or fade-in (-1), if the scene has a fader.
inline void Fade(int direction) {
    if (auto* fader = ScreenFader::instance.get()) fader->sceneLoaded(direction);
}

/// How long the callers of a fade wait for it, in real seconds: the fader's own time.
inline float FadingTime() {
    auto* fader = ScreenFader::instance.get();
    return fader ? fader->FadingSpeed : ScreenFader{}.FadingSpeed;
}

/// `obj`'s local position with y replaced (x kept, z 0): where the popups' parts slide to.
inline engine::Vec3 AtY(engine::GameObject& obj, float y) {
    return {obj.transform().LocalPosition().x, y, 0};
}

/// Fades the picture that dims the level behind the popups to `alpha` over gameSpeed, then runs
/// `then` (at once when there is no picture).
inline void DimBackground(engine::GameObject* bg, float alpha, std::function<void()> then) {
    if (bg) {
        bg->SetActive(true);
        if (auto* image = bg->GetComponent<engine::Image>()) {
            engine::Tween::Alpha(*image, alpha, GameManager::gameSpeed).OnComplete(std::move(then));
            return;
        }
        if (auto* sprite = bg->GetComponent<engine::SpriteRenderer>()) {
            engine::Tween::Alpha(*sprite, alpha, GameManager::gameSpeed).OnComplete(std::move(then));
            return;
        }
    }
    then();
}

}  // namespace game::popup_steps
