#pragma once

namespace engine {

class Engine;
class AudioSystem;

/// Registers the audio component types for content and the loader of "clip" assets.
void RegisterAudioComponents();
/// Adds the sound service to `engine`: `headless` opens no device, and sounds are timed by the frames.
AudioSystem& AddAudioSystem(Engine& engine, bool headless);

}  // namespace engine
