/*
 * Routes sound requests to two audio sources. A caller with no reference goes through the static
 * entry, which forwards to the component that registered itself last on waking; the member calls
 * then drive either the one-shot or the loop source. A request that finds its source or the
 * component unset does nothing.
 */
#include "game/state/sound_manager.h"

#include "engine/core/registry.h"

namespace game {

void SoundManager::Awake() {
    instance = SelfRef<SoundManager>();
}

void SoundManager::PlayEffect(const std::shared_ptr<engine::AudioClip>& x) {
    if (effectSource && x) effectSource->PlayOneShot(x);
}

void SoundManager::Effect(const std::shared_ptr<engine::AudioClip>& clip) {
    if (auto* sound = instance.get()) sound->PlayEffect(clip);
}

void SoundManager::PlayLoop(const std::shared_ptr<engine::AudioClip>& x) {
    if (!loopSource) return;
    loopSource->clip = x;
    loopSource->Play();
}

void SoundManager::StopLoop() {
    if (!loopSource) return;
    loopSource->Stop();
    loopSource->clip = nullptr;
}

void SoundManager::StopSound(float value) {
    // The sources are checked separately, so one left unset doesn't keep the other from changing.
    if (effectSource) effectSource->volume = value;
    if (loopSource) loopSource->volume = value;
}

BRAMBLE_COMPONENT(SoundManager) {
    r.Field("effectSource", &SoundManager::effectSource)
        .Field("loopSource", &SoundManager::loopSource)
        .Field("buttonClick", &SoundManager::buttonClick)
        .Field("hitPSEffect", &SoundManager::hitPSEffect)
        .Field("LetsPlay", &SoundManager::LetsPlay)
        .Field("LetsGetCreative", &SoundManager::LetsGetCreative)
        .Field("arrayOfCheerUps", &SoundManager::arrayOfCheerUps);
}

}  // namespace game
