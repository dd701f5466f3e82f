#include "engine/audio/clip_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine {

struct ClipStream::Decoder {
    OggVorbis_File file{};
    bool open = false;
    ~Decoder() {
        if (open) ov_clear(&file);
    }
};

namespace {
std::int16_t ToSample(float v) {
    return static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}
}  // namespace

std::unique_ptr<ClipStream> ClipStream::Open(const std::filesystem::path& file, std::string& error) {
    auto decoder = std::make_unique<Decoder>();
    decoder->open = ov_fopen(file.string().c_str(), &decoder->file) == 0;
    if (!decoder->open) {
        error = "not a readable OGG Vorbis file";
        return nullptr;
    }
    OggVorbis_File* vf = &decoder->file;
    vorbis_info* info = ov_info(vf, -1);
    if (!info || !ov_seekable(vf) || ov_streams(vf) != 1) {
        error = "not one seekable OGG Vorbis stream";
        return nullptr;
    }
    if (info->rate != AudioClip::kFrequency || (info->channels != 1 && info->channels != 2)) {
        error = "not mono or stereo at 44.1 kHz (" + std::to_string(info->channels) + " channels at " +
                std::to_string(info->rate) + " Hz)";
        return nullptr;
    }
    const ogg_int64_t total = ov_pcm_total(vf, -1);
    if (total < 0) {
        error = "OGG file of unknown length";
        return nullptr;
    }
    return std::unique_ptr<ClipStream>(new ClipStream(std::move(decoder), info->channels,
                                                      static_cast<std::size_t>(total), file.filename().string()));
}

ClipStream::ClipStream(std::unique_ptr<Decoder> decoder, int channels, std::size_t frames, std::string name)
    : decoder_(std::move(decoder)), channels_(channels), frames_(frames), name_(std::move(name)) {
    block_.reserve(kBlockFrames * static_cast<std::size_t>(channels_));
}

ClipStream::~ClipStream() = default;

long ClipStream::Read(std::vector<std::int16_t>& out, std::size_t maxFrames, std::string& error) {
    std::size_t got = 0;
    while (got < maxFrames) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&decoder_->file, &pcm, static_cast<int>(maxFrames - got), &section);
        if (n == 0) break;
        if (n == OV_HOLE) continue;  // a gap in the data: the decoder carries on after it
        if (n < 0) {
            error = "damaged OGG data (error " + std::to_string(n) + ")";
            return -1;
        }
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels_; ++c) out.push_back(ToSample(pcm[c][i]));
        got += static_cast<std::size_t>(n);
    }
    decoderAt_ += got;
    return static_cast<long>(got);
}

bool ClipStream::Fill(std::size_t from) {
    if (failed_) return false;
    std::string error;
    // Reading on from the block: its last frame stays at the front, so a read position that steps
    // less than a frame at a time never has to seek back to it.
    const bool onward = blockFrames_ > 0 && from == blockStart_ + blockFrames_ && from == decoderAt_;
    std::int16_t last[2] = {0, 0};
    if (onward)
        std::copy_n(&block_[(blockFrames_ - 1) * static_cast<std::size_t>(channels_)], channels_, last);
    if (from < decoderAt_ || from - decoderAt_ > kBlockFrames) {
        // Far off: seek, which lands on the very frame (and decodes it as reading on would).
        if (ov_pcm_seek(&decoder_->file, static_cast<ogg_int64_t>(from)) != 0)
            error = "cannot seek to frame " + std::to_string(from);
        else
            decoderAt_ = from;
    }
    block_.clear();
    // Close ahead (a pitch above 1 steps over a few frames): read on and drop what lies before.
    while (error.empty() && decoderAt_ < from) {
        if (Read(block_, from - decoderAt_, error) <= 0 && error.empty()) error = "the file ends early";
        block_.clear();
    }
    blockStart_ = from;
    blockFrames_ = 0;
    if (error.empty()) {
        if (onward) {
            block_.insert(block_.end(), last, last + channels_);
            blockStart_ = from - 1;
        }
        const long got = Read(block_, kBlockFrames, error);
        if (got == 0 && error.empty()) error = "the file ends early";
        if (got > 0) blockFrames_ = block_.size() / static_cast<std::size_t>(channels_);
    }
    if (!error.empty()) {
        Log::Error("streamed sound " + name_ + ": " + error + "; it plays on silent");
        failed_ = true;
        blockFrames_ = 0;
        return false;
    }
    if (blockStart_ == 0) {
        std::copy_n(block_.data(), channels_, first_);
        haveFirst_ = true;
    }
    return true;
}

const std::int16_t* ClipStream::Frame(std::size_t i) {
    if (i >= blockStart_ && i - blockStart_ < blockFrames_)
        return &block_[(i - blockStart_) * static_cast<std::size_t>(channels_)];
    // The first frame is also what a loop's last frame blends into: kept, so a loop does not seek
    // back and forth at its end.
    if (i == 0 && haveFirst_) return first_;
    if (i >= frames_ || !Fill(i)) return silence_;
    return &block_[(i - blockStart_) * static_cast<std::size_t>(channels_)];
}

bool ClipStream::ReadAll(std::vector<std::int16_t>& out, std::string& error) {
    if (decoderAt_ != 0) {
        if (ov_pcm_seek(&decoder_->file, 0) != 0) {
            error = "cannot seek to the start";
            return false;
        }
        decoderAt_ = 0;
    }
    out.clear();
    out.reserve(frames_ * static_cast<std::size_t>(channels_));
    while (decoderAt_ < frames_) {
        const long got = Read(out, kBlockFrames, error);
        if (got < 0) return false;
        if (got == 0) break;
    }
    return true;
}

}  // namespace engine
