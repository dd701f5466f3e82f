// Streamed music: each voice decodes the file in blocks as it plays, and what it plays is the very
// samples of the same file decoded whole, whatever the pitch, the loops and the jumps.
#include <gtest/gtest.h>

#include <vector>

#include "audio_fixtures.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_stream.h"
#include "engine/audio/mixer.h"

namespace {

using engine::AudioClip;
using engine::ClipDecode;
using engine::ClipStream;
using engine::Mixer;
using engine::MixParams;

constexpr const char* kMusic = BRAMBLE_SOURCE_DIR "/content/music/menu.ogg";  // 40 s, stereo

// The game's menu music decoded whole, once for every test here.
const std::shared_ptr<AudioClip>& WholeMusic() {
    static const std::shared_ptr<AudioClip> clip = [] {
        std::string error;
        auto c = AudioClip::LoadFile(kMusic, error, ClipDecode::Now);
        EXPECT_TRUE(c) << error;
        return c;
    }();
    return clip;
}

std::shared_ptr<AudioClip> StreamedMusic() {
    std::string error;
    auto c = AudioClip::LoadFile(kMusic, error, ClipDecode::Streamed);
    EXPECT_TRUE(c) << error;
    return c;
}

TEST(ClipStream, FramesReadInAnyOrderAreThoseOfTheWholeDecode) {
    const auto& whole = WholeMusic();
    ASSERT_TRUE(whole);
    std::string error;
    auto stream = ClipStream::Open(kMusic, error);
    ASSERT_TRUE(stream) << error;
    ASSERT_EQ(stream->channels(), 2);
    ASSERT_EQ(stream->frames(), whole->frames());
    const std::size_t last = stream->frames() - 1, block = ClipStream::kBlockFrames;
    // On from the start across a block's end, a step back over it, short and long jumps both ways,
    // the very last frame, and the first again after it.
    const std::size_t reads[] = {0,         1,        block - 1, block,      block + 1, block - 1,
                                 3 * block, 2 * block, 1000003,  500000,     last,      0,
                                 last - 1,  block + 7, 2 * block + 3 * 8, 777777};
    for (std::size_t i : reads) {
        const std::int16_t* got = stream->Frame(i);
        const std::int16_t* want = whole->samples().data() + 2 * i;
        EXPECT_EQ(got[0], want[0]) << "frame " << i;
        EXPECT_EQ(got[1], want[1]) << "frame " << i;
    }
    EXPECT_EQ(stream->Frame(last + 1)[0], 0) << "past the end is silence";
}

TEST(ClipStream, StreamedClipHoldsNoSamplesAndOnlyStreamsTheMixRate) {
    auto streamed = StreamedMusic();
    ASSERT_TRUE(streamed);
    EXPECT_TRUE(streamed->streamed());
    EXPECT_TRUE(streamed->samples().empty());
    EXPECT_EQ(streamed->frames(), WholeMusic()->frames());
    EXPECT_EQ(streamed->channels(), 2);
    // A file at another rate cannot be read block for block at the mix rate: decoded whole instead,
    // when first used.
    std::string error;
    auto other = AudioClip::LoadFile(BRAMBLE_TEST_DIR "/fixtures/tone440.ogg", error, ClipDecode::Streamed);
    ASSERT_TRUE(other) << error;
    EXPECT_FALSE(other->streamed());
    EXPECT_FALSE(other->decoded());
    EXPECT_NEAR(other->length(), 0.5, 0.005);
    EXPECT_TRUE(other->decoded());
}

struct PlayCase {
    const char* name;
    float pitch;
    double startSeconds;
    bool loop;
    int frames;            // mixed in blocks of 1024, as a device asks
    double jumpToSeconds;  // set mid-way (negative: no jump)
};

class StreamedMix : public ::testing::TestWithParam<PlayCase> {};

TEST_P(StreamedMix, SoundsExactlyAsTheClipDecodedWhole) {
    const PlayCase& c = GetParam();
    const auto& whole = WholeMusic();
    ASSERT_TRUE(whole);
    auto streamed = StreamedMusic();
    Mixer inMemory, fromFile;
    const auto a = Mixer::NewSourceId(), b = Mixer::NewSourceId();
    for (auto [mixer, id, clip] : {std::tuple{&inMemory, a, whole}, std::tuple{&fromFile, b, streamed}}) {
        mixer->SetParams(id, MixParams{0.9f, c.pitch, false, c.loop});
        ASSERT_TRUE(mixer->Play(id, clip, c.startSeconds));
        // A second voice of the same streamed clip reads on its own decoder.
        mixer->PlayOneShot(id, clip, 0.3f);
    }
    std::vector<float> want(2 * 1024), got(2 * 1024);
    float peak = 0;
    for (int done = 0; done < c.frames; done += 1024) {
        if (c.jumpToSeconds >= 0 && done == c.frames / 2 / 1024 * 1024) {
            inMemory.SetPosition(a, c.jumpToSeconds);
            fromFile.SetPosition(b, c.jumpToSeconds);
        }
        inMemory.Render(want.data(), 1024);
        fromFile.Render(got.data(), 1024);
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << "frame " << done + static_cast<int>(i / 2);
        peak = std::max(peak, audio_test::Peak(want));
    }
    EXPECT_EQ(fromFile.Position(b), inMemory.Position(a));
    EXPECT_EQ(fromFile.IsPlaying(b), inMemory.IsPlaying(a));
    EXPECT_GT(peak, 0.05f) << "the case should have something to hear";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamedMix,
    ::testing::Values(PlayCase{"ReadsOnAcrossBlocks", 1.0f, 0.0, false, 3 * 4096 + 500, -1},
                      PlayCase{"SlowPitchLingersAtBlockEnds", 0.37f, 1.0, false, 4 * 4096, -1},
                      PlayCase{"HighPitchStepsOverFrames", 7.3f, 2.0, false, 4 * 4096, -1},
                      PlayCase{"LoopsBackToTheStart", 1.0f, 39.8, true, 20000, -1},
                      PlayCase{"LoopsAtAFractionalPitch", 0.61f, 39.9, true, 20000, -1},
                      PlayCase{"EndsWithoutLoop", 1.0f, 39.9, false, 8000, -1},
                      PlayCase{"JumpsBackAndForth", 1.13f, 20.0, false, 16384, 3.25}),
    [](const ::testing::TestParamInfo<PlayCase>& c) { return std::string(c.param.name); });

}  // namespace
