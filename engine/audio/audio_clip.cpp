/*
 * Turns WAV and OGG files into 16-bit samples at the mixer's rate, either at load, on first use or
 * block by block while they play. LoadAsset picks a file and a decoding mode, LoadFile decodes it
 * or only checks that it opens, and Decode does postponed work once. Both whole-file paths run
 * through DecodeFile, and sound that ClipStream does not take ends in Convert. The flag decoded_
 * hands channels_ and samples_ to other threads, so both are written before it is set. The
 * decoding helpers report errors without a path; LoadFile and Decode put the file in front.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/audio/clip_stream.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Silent frames fed after a sound that is resampled (see Convert).
constexpr std::size_t kTailFrames = 8192;

struct StreamDeleter {
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};
// SDL_LoadWAV_RW allocates the buffer itself, so it has to go back through SDL_FreeWAV rather than
// delete.
struct WavDeleter {
    void operator()(Uint8* buf) const { SDL_FreeWAV(buf); }
};

// An open OGG file, closed with its decoder state.
class VorbisFile {
  public:
    VorbisFile() = default;
    ~VorbisFile() {
        // Only a file that opened holds decoder state to release; a failed ov_fopen leaves nothing
        // to clear.
        if (open_) ov_clear(&file_);
    }
    // A copy would share the decoder's pointers, and both destructors would then free them.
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
    // Both values are divisors further down: channels is part of frameBytes and frequency scales
    // outFrames, so zero must not get past here.
    if (channels < 1 || frequency <= 0) {
        error = "unusable audio format (" + std::to_string(channels) + " channels at " +
                std::to_string(frequency) + " Hz)";
        return false;
    }
    outChannels = channels == 1 ? 1 : 2;
    if (format == AUDIO_S16SYS && frequency == AudioClip::kFrequency && channels <= 2) {
        // Already in the mix format: copied as it is.
        out.resize(bytes / sizeof(std::int16_t));
        // The integer division above drops an odd last byte, and the resize below drops half a
        // stereo frame: 7 bytes give 3 samples, of which a stereo clip keeps 2.
        std::memcpy(out.data(), data, out.size() * sizeof(std::int16_t));
        out.resize(out.size() - out.size() % static_cast<std::size_t>(outChannels));
        return true;
    }
    std::unique_ptr<SDL_AudioStream, StreamDeleter> stream(
        SDL_NewAudioStream(format, static_cast<Uint8>(channels), frequency, AUDIO_S16SYS,
                           static_cast<Uint8>(outChannels), AudioClip::kFrequency));
    if (!stream) {
        error = std::string("cannot convert its audio format: ") + SDL_GetError();
        return false;
    }
    // Fed in pieces: SDL_AudioStreamPut takes an int length.
    const auto* bytesIn = static_cast<const Uint8*>(data);
    // A 16-bit stereo source has 16 / 8 * 2 = 4 bytes per frame, so a piece is 262144 bytes.
    // Building pieces from whole frames matters because SDL refuses a put that ends inside one.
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
    // The length the sound should have after conversion: 1000 frames at 22050 Hz become 2000, and
    // 48000 frames at 48000 Hz become 44100. The product is formed in double, so long sounds do
    // not overflow it.
    const auto outFrames = static_cast<std::size_t>(
        std::llround(static_cast<double>(inFrames) * AudioClip::kFrequency / static_cast<double>(frequency)));
    // With equal rates only the sample format or channel count changes, no resampler holds frames
    // back, and the padding is not needed.
    if (frequency != AudioClip::kFrequency) {
        const bool unsignedSamples = !SDL_AUDIO_ISSIGNED(format);
        std::vector<Uint8> silence(frameBytes * kTailFrames, 0);
        // Unsigned 8-bit samples rest at 0x80; zero bytes would be a full negative swing and would
        // bleed into the end of the sound.
        if (unsignedSamples && SDL_AUDIO_BITSIZE(format) == 8)
            std::fill(silence.begin(), silence.end(), Uint8{0x80});
        if (SDL_AudioStreamPut(stream.get(), silence.data(), static_cast<int>(silence.size())) < 0) {
            error = std::string("cannot convert its samples: ") + SDL_GetError();
            return false;
        }
    }
    // The flush must come before the size is asked for, since it releases input the stream is
    // still holding for conversion.
    SDL_AudioStreamFlush(stream.get());
    int available = SDL_AudioStreamAvailable(stream.get());
    out.resize(static_cast<std::size_t>(available) / sizeof(std::int16_t));
    // An empty result skips the read and still counts as success, giving a clip of zero frames.
    int got = out.empty() ? 0 : SDL_AudioStreamGet(stream.get(), out.data(), available);
    if (got < 0) {
        error = std::string("cannot convert its samples: ") + SDL_GetError();
        return false;
    }
    out.resize(static_cast<std::size_t>(got) / sizeof(std::int16_t));
    // Cuts off what the added silence produced. The minimum keeps a result that came out shorter
    // from being padded with zeros.
    out.resize(std::min(out.size(), outFrames * static_cast<std::size_t>(outChannels)));
    out.resize(out.size() - out.size() % static_cast<std::size_t>(outChannels));
    return true;
}

bool DecodeWav(const std::filesystem::path& file, int& channels, std::vector<std::int16_t>& out,
               std::string& error) {
    SDL_AudioSpec wavFormat{};
    Uint8* raw = nullptr;
    Uint32 len = 0;
    // The argument 1 makes SDL close the file handle whether or not loading succeeds. A file that
    // cannot be opened gives a null handle and fails here too.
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
    // At the mix rate the stream decoder reads it, so a clip decoded whole holds the very samples
    // a streamed one plays.
    std::string notStreamable;
    // A refusal only means the general decoder below has a try, so its reason is dropped. Once the
    // stream has opened, though, a failure in ReadAll is final and there is no second attempt.
    if (auto stream = ClipStream::Open(file, notStreamable)) {
        channels = stream->channels();
        return stream->ReadAll(out, error);
    }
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
    // Taken from the start of the file as the reference that each later block is compared with.
    const int srcChannels = info->channels;
    const long rate = info->rate;
    std::vector<float> interleaved;
    // Only saves reallocations: the total is negative when the length cannot be determined, and
    // the vector then grows as blocks arrive.
    if (const ogg_int64_t total = ov_pcm_total(vf.get(), -1); total > 0)
        interleaved.reserve(static_cast<std::size_t>(total) * static_cast<std::size_t>(srcChannels));
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // Returns frames per channel, at most 4096, and points pcm at one array per channel. The
        // decoder owns those arrays and reuses them, so they are copied before the next read.
        long n = ov_read_float(vf.get(), &pcm, 4096, &section);
        if (n == 0) break;
        if (n == OV_HOLE) continue;  // a gap in the data: the decoder carries on after it
        if (n < 0) {
            error = "damaged OGG data (error " + std::to_string(n) + ")";
            return false;
        }
        vorbis_info* now = ov_info(vf.get(), section);
        // A chained OGG file may change its format from one section to the next, while Convert
        // takes a single rate and channel count for the whole buffer.
        if (!now || now->channels != srcChannels || now->rate != rate) {
            error = "OGG file whose parts differ in channels or rate";
            return false;
        }
        // Weaves the separate channel arrays into frames; for stereo the order becomes left 0,
        // right 0, left 1, right 1.
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < srcChannels; ++c) interleaved.push_back(pcm[c][i]);
    }
    return Convert(AUDIO_F32SYS, srcChannels, static_cast<int>(rate), interleaved.data(),
                   interleaved.size() * sizeof(float), channels, out, error);
}

std::string LowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Everything but ".wav" is read as OGG. That relies on LoadFile having turned away other
// extensions before a path gets here or into file_.
bool DecodeFile(const std::filesystem::path& file, int& channels, std::vector<std::int16_t>& out,
                std::string& error) {
    return LowerExtension(file) == ".wav" ? DecodeWav(file, channels, out, error)
                                          : DecodeOgg(file, channels, out, error);
}

// Assembles the value from the lowest byte up, whatever the machine's byte order: 0x44 0xAC 0x00
// 0x00 gives 44100. Reading through unsigned char keeps bytes above 0x7F from being sign-extended.
std::uint32_t Le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(u[0]) | (static_cast<std::uint32_t>(u[1]) << 8) |
           (static_cast<std::uint32_t>(u[2]) << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

// Reads the headers of a WAV file without its samples: RIFF/WAVE, a usable "fmt " chunk, a "data"
// chunk. What SDL decodes later needs no more than that to open.
bool CheckWav(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    char head[12];
    if (!in.read(head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        error = "not a readable WAV file: no RIFF/WAVE header";
        return false;
    }
    bool format = false;
    char chunk[8];
    while (in.read(chunk, 8)) {
        // The size leaves out the 8 header bytes just read, so it is the distance to the next
        // chunk, apart from padding.
        const std::uint32_t size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            char fmt[16];
            if (size < 16 || !in.read(fmt, 16)) break;
            // Within the chunk, the channel count is the two bytes at offset 2 and the sample rate
            // the four at offset 4, low byte first.
            const unsigned channels = static_cast<unsigned char>(fmt[2]) |
                                      (static_cast<unsigned>(static_cast<unsigned char>(fmt[3])) << 8);
            if (channels == 0 || Le32(fmt + 4) == 0) {
                error = "not a readable WAV file: no channels or no rate";
                return false;
            }
            format = true;
            // Chunks are padded to an even length. With 16 bytes already read, a size of 18 skips
            // 2 more, and a size of 17 skips 1 plus the pad byte.
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk counts only after a format chunk; one that comes first ends the search
            // and the file is refused.
            if (format) return true;
            break;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    error = "not a readable WAV file: no format and data chunks";
    return false;
}

// Opens a file to be decoded later far enough to know it will decode.
bool CheckFile(const std::filesystem::path& file, const std::string& ext, std::string& error) {
    if (ext == ".wav") return CheckWav(file, error);
    VorbisFile vf;
    // Opening already parses the Vorbis headers, so this finds a wrong or broken file without
    // decoding its sound. Damage further in shows up only in Decode.
    if (!vf.Open(file) || !ov_info(vf.get(), -1)) {
        error = "not a readable OGG Vorbis file";
        return false;
    }
    return true;
}

// The name is joined into a path below the content root. Both kinds of slash are refused on every
// platform, and ".." anywhere, so "a..b" is refused as well.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

}  // namespace

// Leaves decoded_ at its default of true, so Decode returns at once and never looks at the empty
// file_.
AudioClip::AudioClip(std::string name, int channels, std::vector<std::int16_t> samples)
    : name_(std::move(name)), channels_(channels), samples_(std::move(samples)) {}

// A streamed clip counts as decoded from the start because it has nothing to load whole. Otherwise
// the flag begins false, and channels is a placeholder until Decode has run.
AudioClip::AudioClip(std::string name, std::filesystem::path file, bool streamed, int channels,
                     std::size_t frames)
    : name_(std::move(name)),
      file_(std::move(file)),
      streamed_(streamed),
      streamFrames_(frames),
      decoded_(streamed),
      channels_(channels) {}

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels,
                                                  std::vector<std::int16_t> samples) {
    if (channels != 1 && channels != 2) return nullptr;
    // Drops an incomplete last frame, so 5 stereo samples become 4 and frames() divides evenly.
    samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(channels));
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), channels, std::move(samples)));
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file, std::string& error,
                                               ClipDecode decode) {
    const std::string ext = LowerExtension(file);
    bool ok = false;
    if (ext != ".wav" && ext != ".ogg") {
        error = "sounds must be .wav or .ogg";
    } else if (decode == ClipDecode::Now) {
        int channels = 1;
        std::vector<std::int16_t> samples;
        ok = DecodeFile(file, channels, samples, error);
        if (ok) return FromSamples(file.stem().string(), channels, std::move(samples));
    } else if (decode == ClipDecode::Streamed && ext == ".ogg") {
        std::string why;
        // This stream serves only to learn the channel count and length and is closed on return;
        // each voice opens its own through OpenStream.
        if (auto stream = ClipStream::Open(file, why))
            return std::shared_ptr<AudioClip>(
                new AudioClip(file.stem().string(), file, true, stream->channels(), stream->frames()));
        // Not streamable as it is (another rate, more channels): decoded whole when first played.
        ok = CheckFile(file, ext, error);
    } else {
        ok = CheckFile(file, ext, error);
    }
    if (!ok) {
        error = file.string() + ": " + error;
        return nullptr;
    }
    // Reached by clips that passed the check but are not decoded yet. The 1 channel and 0 frames
    // stand in until Decode sets the real channel count; frames() then counts samples_.
    return std::shared_ptr<AudioClip>(new AudioClip(file.stem().string(), file, false, 1, 0));
}

bool AudioClip::decoded() const {
    // Pairs with the release store in Decode: a thread that sees true also sees the finished
    // channels_ and samples_.
    return decoded_.load(std::memory_order_acquire);
}

void AudioClip::Decode() const {
    if (decoded_.load(std::memory_order_acquire)) return;
    // Threads arriving together wait here until the first has finished, so none of them returns to
    // read half-written members.
    std::call_once(decodeOnce_, [this] {
        std::string error;
        int channels = 1;
        std::vector<std::int16_t> samples;
        if (DecodeFile(file_, channels, samples, error)) {
            samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(channels));
            channels_ = channels;
            samples_ = std::move(samples);
        } else {
            // On failure channels_ stays 1 and samples_ empty, so frames() gives 0. The flag is
            // still set below, which means one log message and no further attempts.
            Log::Error("clip \"" + name_ + "\": " + file_.string() + ": " + error + "; it plays silent");
        }
        decoded_.store(true, std::memory_order_release);
    });
}

std::unique_ptr<ClipStream> AudioClip::OpenStream() const {
    if (!streamed_) return nullptr;
    std::string error;
    auto stream = ClipStream::Open(file_, error);
    if (!stream) Log::Error("clip \"" + name_ + "\": " + file_.string() + ": " + error + "; it plays silent");
    return stream;
}

std::shared_ptr<AudioClip> AudioClip::LoadAsset(const std::string& name, std::string& error) {
    if (!IsPlainName(name)) {
        error = "clip \"" + name + "\": a clip is named by its file name alone, without folders";
        return nullptr;
    }
    const std::filesystem::path& root = Assets::ContentRoot();
    // Effects are short and played often: decoded whole, but only once one plays. Music is long and
    // plays once at a time: decoded as it plays.
    const struct {
        std::filesystem::path file;
        ClipDecode decode;
    } candidates[] = {{root / "sounds" / (name + ".wav"), ClipDecode::OnFirstUse},
                      {root / "sounds" / (name + ".ogg"), ClipDecode::OnFirstUse},
                      {root / "music" / (name + ".ogg"), ClipDecode::Streamed},
                      {root / "music" / (name + ".wav"), ClipDecode::OnFirstUse}};
    // The first file that exists decides, even if it turns out to be unusable: with both hit.wav
    // and hit.ogg in sounds, a broken hit.wav gives an error and hit.ogg is not tried.
    for (const auto& c : candidates) {
        std::error_code ec;
        // The error_code overload keeps an inaccessible path from throwing; it is passed over like
        // a file that is not there.
        if (!std::filesystem::is_regular_file(c.file, ec)) continue;
        auto clip = LoadFile(c.file, error, c.decode);
        if (clip) clip->name_ = name;
        return clip;
    }
    error = "clip \"" + name + "\": no sounds/" + name + ".wav or .ogg and no music/" + name +
            ".ogg or .wav in " + root.string();
    return nullptr;
}

}  // namespace engine
