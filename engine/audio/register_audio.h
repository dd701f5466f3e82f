#pragma once

namespace engine {

class Engine;
class AudioSystem;

/// Registers the audio component types for content and the loader of "clip" assets.
void RegisterAudioComponents();
/// Adds the sound service to `engine`: `headless` opens no device, and sounds are timed by the frames.
/// `deviceAfterFirstFrame` opens the device at the start of the second frame rather than now, so the
/// first frame reaches the screen without waiting for the sound system.
AudioSystem& AddAudioSystem(Engine& engine, bool headless, bool deviceAfterFirstFrame = false);

}  // namespace engine
