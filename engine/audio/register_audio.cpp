/*
 * Connects sound to the engine: one call registers the audio source component and the loader that
 * turns clip names into clips, the other builds the audio system and moves its ownership into the
 * engine.
 */
#include "engine/audio/register_audio.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/assets.h"
#include "engine/core/registry.h"

namespace engine {

void RegisterAudioComponents() {
    BRAMBLE_REGISTER(AudioSource);
    Assets::RegisterLoader(AssetTraits<AudioClip>::kind, [](const std::string& name, std::string& error) {
        return std::static_pointer_cast<void>(AudioClip::LoadAsset(name, error));
    });
}

AudioSystem& AddAudioSystem(Engine& engine, bool headless, bool deviceAfterFirstFrame) {
    return engine.AddSystem(std::make_unique<AudioSystem>(headless, deviceAfterFirstFrame));
}

}  // namespace engine
