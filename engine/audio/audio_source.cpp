/*
 * Turns a component's play, pause and seek calls into mixer calls made under the source's own id.
 * Starting a sound goes through SystemToPlay, which insists on an audio system and an active
 * source and registers the source for per-frame settings. The other calls only look the system up
 * and do nothing without one. Enabling may start the clip, disabling stops all sounds, and
 * destruction removes the source from the mixer.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {

AudioSource::AudioSource() : id_(Mixer::NewSourceId()) {}

AudioSystem* AudioSource::System() const {
    return Engine::Exists() ? Engine::Get().GetSystem<AudioSystem>() : nullptr;
}

AudioSystem* AudioSource::SystemToPlay(const char* what) {
    AudioSystem* sys = System();
    if (!sys) {
        // Shared by all sources and both play calls, so the log gets one such line per process,
        // naming whichever call came first.
        static bool warned = false;
        if (!warned)
            Log::Warning(std::string("AudioSource.") + what +
                         ": the engine has no audio system; nothing plays");
        warned = true;
        return nullptr;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning(std::string("AudioSource.") + what + " on \"" + gameObject().name +
                     "\": the source is inactive or disabled, so it does not play");
        return nullptr;
    }
    // Hands over the current volume, pitch, mute and loop before the caller starts the sound, so
    // it does not begin with stale settings.
    sys->Track(*this);
    return sys;
}

MixParams AudioSource::Params() const {
    return MixParams{volume, pitch, mute, loop};
}

void AudioSource::Play() {
    AudioSystem* sys = SystemToPlay("Play");
    if (!sys) return;
    if (!sys->mixer().Play(id_, clip))
        Log::Warning("AudioSource.Play on \"" + gameObject().name +
                     "\": every voice is taken by a playing clip");
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    AudioSystem* sys = SystemToPlay("PlayOneShot");
    if (!sys) return;
    if (!sys->mixer().PlayOneShot(id_, oneShot, volumeScale))
        Log::Warning("AudioSource.PlayOneShot on \"" + gameObject().name +
                     "\": every voice is taken by a playing clip");
}

void AudioSource::Stop() {
    // Uses System() and not SystemToPlay, so stopping neither depends on the source being active
    // nor logs a warning.
    if (AudioSystem* sys = System()) sys->mixer().Stop(id_);
}

void AudioSource::Pause() {
    if (AudioSystem* sys = System()) sys->mixer().SetSourcePaused(id_, true);
}

void AudioSource::UnPause() {
    if (AudioSystem* sys = System()) sys->mixer().SetSourcePaused(id_, false);
}

bool AudioSource::isPlaying() const {
    AudioSystem* sys = System();
    return sys && sys->mixer().IsPlaying(id_);
}

float AudioSource::time() const {
    AudioSystem* sys = System();
    return sys ? static_cast<float>(sys->mixer().Position(id_)) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (AudioSystem* sys = System()) sys->mixer().SetPosition(id_, seconds);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    // The engine or its audio system may already be gone here; then there is nothing to leave.
    if (AudioSystem* sys = System()) sys->Forget(*this);
}

BRAMBLE_COMPONENT(AudioSource) {
    r.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

}  // namespace engine
