#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A decoder of an OGG Vorbis file at the mix rate that hands out its frames by index as 16-bit
/// samples, decoding one block at a time: the next block when reading on, a seek (exact to the
/// frame) when asked for a frame elsewhere. A frame reads the same whether the decoder got there by
/// reading on or by seeking. One per voice: not for two threads at once.
class ClipStream {
  public:
    /// Frames decoded at a time.
    static constexpr std::size_t kBlockFrames = 4096;

    /// Opens `file`; nullptr with `error` set unless it is a seekable OGG Vorbis file of one mono
    /// or stereo stream at 44.1 kHz.
    static std::unique_ptr<ClipStream> Open(const std::filesystem::path& file, std::string& error);
    ~ClipStream();
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;

    /// 1 or 2.
    int channels() const { return channels_; }
    /// Frames in the file.
    std::size_t frames() const { return frames_; }
    /// The `channels()` interleaved samples of frame `i`, valid until the next call; silence past
    /// the end or when the file fails (logged once).
    const std::int16_t* Frame(std::size_t i);
    /// Decodes the whole file from its start into `out`; false with `error` set on damaged data.
    bool ReadAll(std::vector<std::int16_t>& out, std::string& error);

  private:
    struct Decoder;
    ClipStream(std::unique_ptr<Decoder> decoder, int channels, std::size_t frames, std::string name);
    // Decodes up to `maxFrames` frames from the decoder's position onto the end of `out`; the
    // frames decoded, or -1 on damaged data.
    long Read(std::vector<std::int16_t>& out, std::size_t maxFrames, std::string& error);
    // Makes the block start at frame `from`; false when the file fails.
    bool Fill(std::size_t from);

    std::unique_ptr<Decoder> decoder_;
    int channels_;
    std::size_t frames_;
    std::string name_;
    std::vector<std::int16_t> block_;
    std::size_t blockStart_ = 0, blockFrames_ = 0;
    std::size_t decoderAt_ = 0;  // the frame the decoder reads next
    bool failed_ = false;
    bool haveFirst_ = false;
    std::int16_t first_[2] = {0, 0};  // frame 0, once decoded
    std::int16_t silence_[2] = {0, 0};
};

}  // namespace engine
