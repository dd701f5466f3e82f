#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_stream.h"

namespace engine {

/// The live settings of one audio source, as the mixer applies them to all of its sounds.
struct MixParams {
    /// Loudness 0..1 (values outside are clamped when mixing).
    float volume = 1;
    /// Playback rate: 2 plays an octave up in half the time; clamped to Mixer::kMinPitch..kMaxPitch.
    float pitch = 1;
    /// Silences the source while its sounds keep running.
    bool mute = false;
    /// The source's own sound starts again from the beginning when it ends (one-shots never loop).
    bool loop = false;
};

/// Mixes the sounds of every audio source into 44.1 kHz stereo, resampling each by its source's
/// pitch (linear interpolation). A fixed set of voices is shared by all sources: a source's own
/// sound takes one voice, each one-shot another; when none is free the oldest one-shot gives way.
/// Thread-safe: the game thread plays and sets, the audio thread (or the headless clock) renders.
/// A clip waiting for its first use is decoded by Play on the calling thread; a streamed clip gets a
/// decoder per voice, which the mix reads block by block (skipping only moves the read position: the
/// next mix seeks there, to the same frame a mix would have reached).
class Mixer {
  public:
    /// Identifies a source's sounds and settings inside the mixer.
    using SourceId = std::uint32_t;
    /// Output frames per second.
    static constexpr int kFrequency = AudioClip::kFrequency;
    /// Voices of a mixer made without a count.
    static constexpr int kDefaultVoices = 32;
    /// Lowest and highest playback rates.
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 8.0f;
    /// A change of volume is spread over this many frames, so it never clicks.
    static constexpr int kRampFrames = 64;

    /// A mixer with `voices` voices shared by all sources (at least one).
    explicit Mixer(int voices = kDefaultVoices);

    /// A new identity for a source, unique in the process.
    static SourceId NewSourceId();

    /// Sets the live settings of `source`; they apply from the next rendered frame.
    void SetParams(SourceId source, const MixParams& params);
    /// Plays `clip` from `startSeconds` as the source's own sound, replacing what that played; a null
    /// clip just stops it. One-shots of the source go on. False if no voice could be had.
    bool Play(SourceId source, std::shared_ptr<const AudioClip> clip, double startSeconds = 0);
    /// Plays `clip` once on top of whatever the source plays, at `volumeScale` times its volume.
    bool PlayOneShot(SourceId source, std::shared_ptr<const AudioClip> clip, float volumeScale);
    /// Stops every sound of the source (its own and its one-shots).
    void Stop(SourceId source);
    /// Holds every sound of the source where it is, or lets it go on.
    void SetSourcePaused(SourceId source, bool paused);
    /// Stops the source and drops its settings: the source is gone.
    void Forget(SourceId source);

    /// True while a sound of the source is sounding (held sounds do not count).
    bool IsPlaying(SourceId source) const;
    /// Position of the source's own sound in seconds of its clip (0 when it has none).
    double Position(SourceId source) const;
    /// Moves the source's own sound to `seconds` of its clip.
    void SetPosition(SourceId source, double seconds);
    /// The clip of the source's own sound, or null.
    std::shared_ptr<const AudioClip> PlayingClip(SourceId source) const;
    /// Voices in use (sounding or held).
    int ActiveVoices() const;
    /// Voices in all.
    int VoiceCount() const { return static_cast<int>(voices_.size()); }

    /// Scales the whole mix, 0..1.
    void SetMasterVolume(float volume);
    /// The scale of the whole mix.
    float masterVolume() const;
    /// Holds every sound: rendering gives silence and nothing advances.
    void SetPaused(bool paused);
    /// True while every sound is held.
    bool paused() const;

    /// Overwrites `out` with `frames` stereo frames (left, right interleaved) of the mix, advancing
    /// every sound by that much.
    void Render(float* out, int frames);
    /// Advances every sound by `frames` stereo frames exactly as Render would (positions, ends,
    /// loops, finished one-shots, volume ramps), without computing a sample: for a mix nobody hears.
    void Skip(int frames);

  private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;  // null: the voice is free
        std::unique_ptr<ClipStream> stream;     // the decoder of a streamed clip
        SourceId source = 0;
        double position = 0;  // frames into the clip
        float scale = 1;      // one-shot volume scale
        float gain = 0;       // gain of the last frame rendered
        std::uint64_t serial = 0;
        bool own = false;  // the source's own sound (not a one-shot)
        bool held = false;
    };
    Voice* FindOwn(SourceId source);
    const Voice* FindOwn(SourceId source) const;
    Voice* Acquire();
    float TargetGain(const Voice& v, const MixParams& p) const;
    const MixParams& ParamsOf(const Voice& v) const;
    void MixVoice(Voice& v, float* out, int frames);
    template <class FrameAt>
    void MixFrames(Voice& v, const MixParams& p, float* out, int frames, FrameAt frameAt);
    void SkipVoice(Voice& v, int frames);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::unordered_map<SourceId, MixParams> params_;
    std::uint64_t serial_ = 0;
    float master_ = 1;
    bool paused_ = false;
};

}  // namespace engine
