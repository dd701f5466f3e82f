#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace game {

/// The shared sound player: one source for one-shot effects, one for a looping clip. Every
/// caller goes through `instance`, the one created last.
class SoundManager : public engine::Component {
  public:
    /// The sound player in use (the last one created); null when none is alive.
    static inline engine::Ref<SoundManager> instance;

    /// Plays one-shot effects; overlapping effects are allowed.
    engine::Ref<engine::AudioSource> effectSource;
    /// Plays one clip in a loop (the fireball's sound).
    engine::Ref<engine::AudioSource> loopSource;
    /// Clips set in the content; no code of the game reads them.
    std::shared_ptr<engine::AudioClip> buttonClick, hitPSEffect, LetsPlay, LetsGetCreative;
    std::vector<std::shared_ptr<engine::AudioClip>> arrayOfCheerUps;

    void Awake() override;

    /// Plays `clip` once on the sound player in use; nothing when there is none or no clip.
    static void Effect(const std::shared_ptr<engine::AudioClip>& clip);

    /// Plays `x` once on the effect source, on top of whatever it is playing.
    void PlayEffect(const std::shared_ptr<engine::AudioClip>& x);
    /// Makes `x` the loop source's clip and starts it from the beginning.
    void PlayLoop(const std::shared_ptr<engine::AudioClip>& x);
    /// Stops the loop source and clears its clip.
    void StopLoop();
    /// Sets the volume of both sources (0 mutes, 1 restores).
    void StopSound(float value);
};

}  // namespace game
