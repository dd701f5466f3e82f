#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/component.h"

namespace engine {

class AudioSystem;

/// Plays clips from a scene object: its own clip (Play, Stop, Pause, looping) and any number of
/// overlapping one-shots. Volume, pitch, mute and loop are read live while sounds play (applied at
/// the end of each frame, or at once by the calls below). Needs the engine's AudioSystem; without
/// one it stays silent and never reports playing. Disabling the source stops its sounds.
class AudioSource : public Component {
  public:
    /// A source with its own identity in the mixer.
    AudioSource();

    /// The clip Play() plays; may be swapped at any time, and the new one sounds from the next Play().
    std::shared_ptr<AudioClip> clip;
    /// Loudness 0..1 of everything the source plays.
    float volume = 1;
    /// Playback rate of everything the source plays (above 0; 1 is normal, 2 an octave up and twice as fast).
    float pitch = 1;
    /// The own clip starts again from the beginning when it ends.
    bool loop = false;
    /// Play() runs each time the source becomes active and enabled (off by default).
    bool playOnAwake = false;
    /// Silences the source while its sounds keep running.
    bool mute = false;

    /// Plays `clip` from the start, replacing whatever the own clip was playing.
    void Play();
    /// Stops the own clip and every one-shot.
    void Stop();
    /// Holds everything the source plays where it is.
    void Pause();
    /// Lets held sounds go on.
    void UnPause();
    /// Plays `oneShot` once on top of whatever plays, at `volumeScale` times the source's volume.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);

    /// True while the own clip or a one-shot is sounding (not while paused).
    bool isPlaying() const;
    /// Position of the own clip in seconds of the clip (it runs `pitch` times as fast as real time).
    float time() const;
    /// Moves the own clip to `seconds`.
    void SetTime(float seconds);

    /// The settings the mixer applies, as they are now.
    MixParams Params() const;
    /// The source's identity in the mixer.
    Mixer::SourceId id() const { return id_; }

    /// Plays when `playOnAwake` is set.
    void OnEnable() override;
    /// Stops everything the source plays.
    void OnDisable() override;
    /// Drops the source from the mixer.
    void OnDestroy() override;

  private:
    // The audio system of the current engine, or null.
    AudioSystem* System() const;
    // The system, after checking that this source may play now (logged when not).
    AudioSystem* SystemToPlay(const char* what);
    Mixer::SourceId id_;
};

}  // namespace engine
