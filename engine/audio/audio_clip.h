#pragma once

#include <cstdint>
#include <filesystem>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/assets.h"

namespace engine {

class ClipStream;

/// When a clip read from a file is decoded.
enum class ClipDecode {
    /// Whole, at once.
    Now,
    /// Whole, the first time it is played or its samples are asked for (the file is checked at once).
    OnFirstUse,
    /// Never whole: each voice that plays it decodes the file in small blocks as it goes. Only for
    /// OGG files at the mix rate; anything else is decoded whole on first use instead.
    Streamed,
};

/// A sound in the mixer's format: 16-bit samples at 44.1 kHz, mono or stereo interleaved, held
/// decoded in memory or streamed from its file. Immutable once decoded, so the mixer may read it
/// from the audio thread.
class AudioClip {
  public:
    /// Sample frames per second of every clip (the mixer's rate).
    static constexpr int kFrequency = 44100;

    /// Makes a clip from samples already at 44.1 kHz; `channels` is 1 or 2 (interleaved).
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels,
                                                  std::vector<std::int16_t> samples);
    /// Reads a WAV or OGG file (any rate and channel count) into a clip, decoded as `decode` says;
    /// nullptr with `error` set when the file is unusable.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file, std::string& error,
                                               ClipDecode decode = ClipDecode::Now);
    /// The asset loader of kind "clip": content/sounds/<name>.wav or .ogg (decoded on first use),
    /// else content/music/<name>.ogg or .wav (streamed). Names with path separators or ".." are refused.
    static std::shared_ptr<AudioClip> LoadAsset(const std::string& name, std::string& error);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    /// The asset name (or file stem) the clip was made from.
    const std::string& name() const { return name_; }
    /// 1 (mono) or 2 (stereo).
    int channels() const {
        Decode();
        return channels_;
    }
    /// Number of sample frames (one sample per channel each).
    std::size_t frames() const {
        Decode();
        return streamed_ ? streamFrames_ : samples_.size() / static_cast<std::size_t>(channels_);
    }
    /// Length in seconds at normal pitch.
    float length() const { return static_cast<float>(frames()) / static_cast<float>(kFrequency); }
    /// The interleaved samples (empty for a streamed clip, which is read through OpenStream).
    const std::vector<std::int16_t>& samples() const {
        Decode();
        return samples_;
    }
    /// True when the clip is decoded as it plays rather than held in memory.
    bool streamed() const { return streamed_; }
    /// True once the samples are in memory (always for a streamed clip, which holds none).
    bool decoded() const;
    /// Decodes a clip that waits for its first use, now (the game thread does it before handing a
    /// clip to the audio thread). A file that turned unreadable gives an empty clip, logged.
    void Decode() const;
    /// A decoder of its own for one voice of a streamed clip; nullptr for a clip in memory or when
    /// the file cannot be opened any more (logged).
    std::unique_ptr<ClipStream> OpenStream() const;

  private:
    AudioClip(std::string name, int channels, std::vector<std::int16_t> samples);
    AudioClip(std::string name, std::filesystem::path file, bool streamed, int channels, std::size_t frames);
    std::string name_;
    std::filesystem::path file_;  // the source of a clip not yet decoded, or of a streamed one
    bool streamed_ = false;
    std::size_t streamFrames_ = 0;
    mutable std::once_flag decodeOnce_;
    mutable std::atomic<bool> decoded_{true};
    mutable int channels_ = 1;
    mutable std::vector<std::int16_t> samples_;
};

template <>
struct AssetTraits<AudioClip> {
    static constexpr const char* kind = "clip";
};

}  // namespace engine
