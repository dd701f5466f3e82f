#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "tests/support/temp_folder.h"

namespace audio_test {

/// `seconds` of a sine of `frequency` Hz at `rate` frames per second, the same on every channel.
inline std::vector<std::int16_t> Sine(double frequency, double seconds, int rate = 44100, int channels = 1,
                                      double amplitude = 0.5) {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
    std::vector<std::int16_t> out;
    out.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double v =
            amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c) out.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
    }
    return out;
}

/// A 44.1 kHz mono clip of `seconds` of one constant level (0..1 of full scale): its mix is easy to read.
inline std::shared_ptr<engine::AudioClip> Level(double seconds, double level, std::string name = "level") {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * 44100));
    return engine::AudioClip::FromSamples(
        std::move(name), 1, std::vector<std::int16_t>(frames, static_cast<std::int16_t>(level * 32768)));
}

/// A 44.1 kHz mono sine clip.
inline std::shared_ptr<engine::AudioClip> SineClip(double frequency, double seconds,
                                                   std::string name = "sine") {
    return engine::AudioClip::FromSamples(std::move(name), 1, Sine(frequency, seconds));
}

/// Writes 16-bit PCM samples as a WAV file, header by hand.
inline void WriteWav(const std::filesystem::path& file, int rate, int channels,
                     const std::vector<std::int16_t>& s) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    const auto dataBytes = static_cast<std::uint32_t>(s.size() * 2);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::int16_t v : s) u16(static_cast<std::uint16_t>(v));
}

/// Frequency of a signal read from its rising zero crossings; `stride` 2 reads the left channel of
/// interleaved stereo.
inline double Frequency(const std::vector<float>& s, int rate, std::size_t stride = 1) {
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = stride; i < s.size(); i += stride)
        if (s[i - stride] < 0 && s[i] >= 0) {
            if (crossings++ == 0) first = i;
            last = i;
        }
    if (crossings < 2) return 0;
    return static_cast<double>(crossings - 1) * rate /
           (static_cast<double>(last - first) / static_cast<double>(stride));
}

/// Largest absolute sample of `s` from `from` on.
inline float Peak(const std::vector<float>& s, std::size_t from = 0) {
    float p = 0;
    for (std::size_t i = from; i < s.size(); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

}  // namespace audio_test
