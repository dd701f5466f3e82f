#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/core/engine.h"

namespace engine {

class AudioDevice;
class AudioSource;

/// The engine's sound service. With a device, the audio thread pulls the mix from the mixer as the
/// device plays it. Headless (or when no device opens), the mixer is advanced at the start of each
/// frame for the real seconds the frame lasted, so a clip plays, ends and loops after the same time
/// it would on a device; tests read the frames rendered through a capture. With no capture the
/// sounds are advanced without mixing (nothing hears them), exactly as a mix would move them.
class AudioSystem : public System {
  public:
    /// `headless`: open no device at all. `deviceAfterFirstFrame`: open it at the start of the second
    /// frame, not now (opening a sound system can take a tenth of a second, which the first frame
    /// need not wait for); until then sounds are held where they are.
    explicit AudioSystem(bool headless, bool deviceAfterFirstFrame = false);
    /// Closes the device, if one is open.
    ~AudioSystem() override;

    /// Headless: renders the real seconds of the frame that starts. Opens a device put off till now.
    void BeginFrame() override;
    /// Hands the mixer the settings that the frame's code left on each playing source.
    void EndFrame() override;
    /// Stops the sounds of a destroyed object's sources.
    void OnObjectDestroyed(GameObject& obj) override;

    /// The mixer all sources play through.
    Mixer& mixer() { return mixer_; }
    /// True when a device (real or SDL's silent driver) plays the mix; false until a device put off
    /// to the second frame is open.
    bool deviceOpen() const { return device_ != nullptr; }
    /// The SDL audio driver in use, or "" without a device.
    std::string driverName() const;

    /// The listener's volume: scales every sound, 0..1 (held at 0 while the app is in the background).
    void SetMasterVolume(float volume) {
        master_ = volume;
        mixer_.SetMasterVolume(backgroundMuted_ ? 0.0f : volume);
    }
    /// The listener's volume as last set.
    float masterVolume() const { return master_; }
    /// Mutes every sound while the app is in the background, and gives the volume back after.
    void ApplicationPaused(bool paused) override {
        backgroundMuted_ = paused;
        SetMasterVolume(master_);
    }
    /// True while the app is in the background and its sound is muted.
    bool backgroundMuted() const { return backgroundMuted_; }
    /// Holds every sound (for a game that pauses its audio with the game); sounds resume where they were.
    void SetPaused(bool paused) { mixer_.SetPaused(paused); }
    /// True while SetPaused holds every sound.
    bool paused() const { return mixer_.paused(); }

    /// Advances the mix by `seconds` now, as a headless frame does: rendered into the capture while
    /// one runs, else moved on unmixed (no effect with a device).
    void Advance(double seconds);
    /// Starts keeping every stereo frame rendered headless (left, right interleaved).
    void StartCapture();
    /// The frames kept since StartCapture; keeps capturing, from empty.
    std::vector<float> TakeCapture();

    /// Keeps `source`'s settings in step with the mixer from now on (sources call it when they play).
    void Track(AudioSource& source);
    /// Stops and forgets `source` (sources call it when destroyed).
    void Forget(AudioSource& source);

  private:
    Mixer mixer_;
    std::unique_ptr<AudioDevice> device_;
    int framesToDevice_ = 0;  // frames to begin before a put-off device opens (0: none to open)
    std::vector<Ref<AudioSource>> tracked_;
    double pendingFrames_ = 0;
    std::vector<float> scratch_;
    std::vector<float> capture_;
    bool capturing_ = false;
    float master_ = 1;
    bool backgroundMuted_ = false;
};

/// The audio services as game code reaches them.
class Audio {
  public:
    /// Every audio source in the loaded scenes (kept-across-loads objects included), inactive ones
    /// too unless `includeInactive` is false, so a volume sweep also reaches sources shown later.
    static std::vector<AudioSource*> AllSources(bool includeInactive = true);
    /// The current engine's audio system, or null.
    static AudioSystem* System();
};

}  // namespace engine
