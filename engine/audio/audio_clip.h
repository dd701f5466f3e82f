#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"

namespace engine {

/// A sound decoded once into the mixer's format: 16-bit samples at 44.1 kHz, mono or stereo
/// interleaved. Immutable once made, so the mixer may read it from the audio thread.
class AudioClip {
  public:
    /// Sample frames per second of every clip (the mixer's rate).
    static constexpr int kFrequency = 44100;

    /// Makes a clip from samples already at 44.1 kHz; `channels` is 1 or 2 (interleaved).
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels,
                                                  std::vector<std::int16_t> samples);
    /// Decodes a WAV or OGG file (any rate and channel count) into a clip; nullptr with `error` set.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file, std::string& error);
    /// The asset loader of kind "clip": content/sounds/<name>.wav or .ogg, else content/music/<name>.ogg
    /// or .wav. Names with path separators or ".." are refused.
    static std::shared_ptr<AudioClip> LoadAsset(const std::string& name, std::string& error);

    /// The asset name (or file stem) the clip was made from.
    const std::string& name() const { return name_; }
    /// 1 (mono) or 2 (stereo).
    int channels() const { return channels_; }
    /// Number of sample frames (one sample per channel each).
    std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
    /// Length in seconds at normal pitch.
    float length() const { return static_cast<float>(frames()) / static_cast<float>(kFrequency); }
    /// The interleaved samples.
    const std::vector<std::int16_t>& samples() const { return samples_; }

  private:
    AudioClip(std::string name, int channels, std::vector<std::int16_t> samples)
        : name_(std::move(name)), channels_(channels), samples_(std::move(samples)) {}
    std::string name_;
    int channels_ = 1;
    std::vector<std::int16_t> samples_;
};

template <>
struct AssetTraits<AudioClip> {
    static constexpr const char* kind = "clip";
};

}  // namespace engine
