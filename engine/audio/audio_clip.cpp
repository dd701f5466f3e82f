/*
 * Turns sound files into clips the mixer can play without further conversion. LoadAsset checks a
 * name and matches it to a file, LoadFile picks a decoder by extension, and both decoders hand
 * their raw PCM to Convert, which yields 16-bit samples at the mixer's rate. FromSamples then
 * builds the clip, so loaded and ready-made samples pass the same channel check and trimming.
 * Decoding failures travel upward as false with text in `error`, and LoadFile puts the file path
 * in front of it.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace engine {
namespace {

// Silent frames fed after a sound that is resampled (see Convert).
constexpr std::size_t kTailFrames = 8192;

struct StreamDeleter {
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};
// SDL allocates the WAV buffer itself, so it has to go back through SDL_FreeWAV and not through
// delete.
struct WavDeleter {
    void operator()(Uint8* buf) const { SDL_FreeWAV(buf); }
};

// An open OGG file, closed with its decoder state.
class VorbisFile {
  public:
    VorbisFile() = default;
    ~VorbisFile() {
        // Only a successful ov_fopen leaves decoder state to release, hence the flag.
        if (open_) ov_clear(&file_);
    }
    // A copy would share the decoder's pointers and clear them a second time.
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;
    bool Open(const std::filesystem::path& path) {
        open_ = ov_fopen(path.string().c_str(), &file_) == 0;
        return open_;
    }
    OggVorbis_File* get() { return &file_; }

  private:
    OggVorbis_File file_{};
    bool open_ = false;
};

// Converts interleaved PCM of any SDL format, rate and channel count to 16-bit at the mixer's
// rate, keeping mono as mono and folding everything wider into stereo.
bool Convert(SDL_AudioFormat format, int channels, int frequency, const void* data, std::size_t bytes,
             int& outChannels, std::vector<std::int16_t>& out, std::string& error) {
    // Also protects the arithmetic below: zero channels would make frameBytes zero, and the rate
    // is a divisor.
    if (channels < 1 || frequency <= 0) {
        error = "unusable audio format (" + std::to_string(channels) + " channels at " +
                std::to_string(frequency) + " Hz)";
        return false;
    }
    outChannels = channels == 1 ? 1 : 2;
    std::unique_ptr<SDL_AudioStream, StreamDeleter> stream(
        SDL_NewAudioStream(format, static_cast<Uint8>(channels), frequency, AUDIO_S16SYS,
                           static_cast<Uint8>(outChannels), AudioClip::kFrequency));
    if (!stream) {
        error = std::string("cannot convert its audio format: ") + SDL_GetError();
        return false;
    }
    // Fed in pieces: SDL_AudioStreamPut takes an int length.
    const auto* bytesIn = static_cast<const Uint8*>(data);
    // One frame holds a sample for each channel: 16-bit stereo gives 16 / 8 * 2 = 4 bytes, so a
    // piece is 262,144 bytes. Pieces are whole frames, so no frame is split between two puts.
    const std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    const std::size_t piece = frameBytes * 65536;
    for (std::size_t at = 0; at < bytes; at += piece) {
        int len = static_cast<int>(std::min(piece, bytes - at));
        if (SDL_AudioStreamPut(stream.get(), bytesIn + at, len) < 0) {
            error = std::string("cannot convert its samples: ") + SDL_GetError();
            return false;
        }
    }
    // The resampler keeps its last few hundred input frames back even through a flush: feed silence
    // after the sound, then cut the result to the converted length.
    const std::size_t inFrames = bytes / frameBytes;
    // The length the sound should have at the new rate: 1,000 frames at 22,050 Hz become 1000 *
    // 44100 / 22050 = 2,000. Computed from the input alone, so the added silence does not count.
    const auto outFrames = static_cast<std::size_t>(
        std::llround(static_cast<double>(inFrames) * AudioClip::kFrequency / static_cast<double>(frequency)));
    // At the mixer's own rate nothing is resampled, so there is no held-back tail to push out.
    if (frequency != AudioClip::kFrequency) {
        const bool unsignedSamples = !SDL_AUDIO_ISSIGNED(format);
        std::vector<Uint8> silence(frameBytes * kTailFrames, 0);
        // Unsigned 8-bit audio rests at 0x80; zero bytes would be its lowest level, not silence.
        if (unsignedSamples && SDL_AUDIO_BITSIZE(format) == 8)
            std::fill(silence.begin(), silence.end(), Uint8{0x80});
        if (SDL_AudioStreamPut(stream.get(), silence.data(), static_cast<int>(silence.size())) < 0) {
            error = std::string("cannot convert its samples: ") + SDL_GetError();
            return false;
        }
    }
    // Must come before asking what is available, or samples still waiting in the stream would be
    // missed.
    SDL_AudioStreamFlush(stream.get());
    int available = SDL_AudioStreamAvailable(stream.get());
    out.resize(static_cast<std::size_t>(available) / sizeof(std::int16_t));
    int got = out.empty() ? 0 : SDL_AudioStreamGet(stream.get(), out.data(), available);
    if (got < 0) {
        error = std::string("cannot convert its samples: ") + SDL_GetError();
        return false;
    }
    out.resize(static_cast<std::size_t>(got) / sizeof(std::int16_t));
    // Cuts off the converted silence. The limit is in samples, so frames are multiplied by the
    // output channels; a shorter result is kept as it is.
    out.resize(std::min(out.size(), outFrames * static_cast<std::size_t>(outChannels)));
    out.resize(out.size() - out.size() % static_cast<std::size_t>(outChannels));
    return true;
}

bool DecodeWav(const std::filesystem::path& file, int& channels, std::vector<std::int16_t>& out,
               std::string& error) {
    SDL_AudioSpec wavFormat{};
    Uint8* raw = nullptr;
    Uint32 len = 0;
    // The argument 1 makes SDL close the file handle, so it is not closed here.
    if (!SDL_LoadWAV_RW(SDL_RWFromFile(file.string().c_str(), "rb"), 1, &wavFormat, &raw, &len)) {
        error = std::string("not a readable WAV file: ") + SDL_GetError();
        return false;
    }
    std::unique_ptr<Uint8, WavDeleter> buffer(raw);
    return Convert(wavFormat.format, wavFormat.channels, wavFormat.freq, buffer.get(), len, channels, out,
                   error);
}

bool DecodeOgg(const std::filesystem::path& file, int& channels, std::vector<std::int16_t>& out,
               std::string& error) {
    VorbisFile vf;
    if (!vf.Open(file)) {
        error = "not a readable OGG Vorbis file";
        return false;
    }
    vorbis_info* info = ov_info(vf.get(), -1);
    if (!info) {
        error = "OGG file without stream information";
        return false;
    }
    // The first section's format is the reference for every block read below, because the whole
    // file goes to Convert as one run of samples.
    const int srcChannels = info->channels;
    const long rate = info->rate;
    std::vector<float> interleaved;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // Returns at most 4,096 frames, with one array per channel that belongs to the decoder and
        // is valid only until the next read. Zero means the end of the file.
        long n = ov_read_float(vf.get(), &pcm, 4096, &section);
        if (n == 0) break;
        if (n == OV_HOLE) continue;  // a gap in the data: the decoder carries on after it
        if (n < 0) {
            error = "damaged OGG data (error " + std::to_string(n) + ")";
            return false;
        }
        // An OGG file may chain several streams, each with its own format, so the section just
        // read is checked before its samples are added.
        vorbis_info* now = ov_info(vf.get(), section);
        if (!now || now->channels != srcChannels || now->rate != rate) {
            error = "OGG file whose parts differ in channels or rate";
            return false;
        }
        // Interleaves the separate channel arrays: stereo is stored as pcm[0][0], pcm[1][0],
        // pcm[0][1], pcm[1][1] and so on.
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < srcChannels; ++c) interleaved.push_back(pcm[c][i]);
    }
    return Convert(AUDIO_F32SYS, srcChannels, static_cast<int>(rate), interleaved.data(),
                   interleaved.size() * sizeof(float), channels, out, error);
}

// Keeps a name from leading out of the content folders. Two dots in a row are refused anywhere, so
// "a..b" fails too, while "a.b" passes.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels,
                                                  std::vector<std::int16_t> samples) {
    if (channels != 1 && channels != 2) return nullptr;
    // Drops an incomplete last frame, so frames() divides evenly: five stereo samples become four.
    samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(channels));
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), channels, std::move(samples)));
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file, std::string& error) {
    std::string ext = file.extension().string();
    // Lets ".WAV" match as well. The lambda takes unsigned char because tolower is undefined for
    // negative char values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    int channels = 1;
    std::vector<std::int16_t> samples;
    bool ok = false;
    if (ext == ".wav") {
        ok = DecodeWav(file, channels, samples, error);
    } else if (ext == ".ogg") {
        ok = DecodeOgg(file, channels, samples, error);
    } else {
        error = "sounds must be .wav or .ogg";
    }
    if (!ok) {
        error = file.string() + ": " + error;
        return nullptr;
    }
    return FromSamples(file.stem().string(), channels, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::LoadAsset(const std::string& name, std::string& error) {
    if (!IsPlainName(name)) {
        error = "clip \"" + name + "\": a clip is named by its file name alone, without folders";
        return nullptr;
    }
    const std::filesystem::path& root = Assets::ContentRoot();
    // The order decides which file wins when several share a name: sounds before music, WAV first
    // among sounds and OGG first among music.
    const std::array<std::filesystem::path, 4> candidates = {
        root / "sounds" / (name + ".wav"), root / "sounds" / (name + ".ogg"),
        root / "music" / (name + ".ogg"), root / "music" / (name + ".wav")};
    for (const auto& file : candidates) {
        std::error_code ec;
        // With the error_code overload, a path that cannot be examined counts as absent instead of
        // throwing.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        auto clip = LoadFile(file, error);
        if (clip) clip->name_ = name;
        // The first file found settles the result. If it cannot be decoded, its error is returned
        // and later candidates are not tried.
        return clip;
    }
    error = "clip \"" + name + "\": no sounds/" + name + ".wav or .ogg and no music/" + name +
            ".ogg or .wav in " + root.string();
    return nullptr;
}

}  // namespace engine
