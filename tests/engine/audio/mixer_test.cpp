/*
 * Drives the mixer directly, with no engine or audio device, and reads the interleaved stereo
 * floats it renders. Time passes only through Render, so positions, clip ends and ramps can be
 * checked by counting frames at 44.1 kHz. Constant-level clips make volumes add up to readable
 * numbers, while sine clips show resampling and looping. The helpers that sample the output also
 * advance the mix, which matters wherever a test counts the frames a sound has left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "audio_fixtures.h"
#include "engine/audio/mixer.h"

namespace {

using engine::Mixer;
using engine::MixParams;

// Renders until nothing of the source sounds (or `maxSeconds`), returning the left channel.
std::vector<float> RenderLeft(Mixer& mixer, Mixer::SourceId id, double maxSeconds) {
    std::vector<float> left, block(2 * 256);
    // Playing is checked once per block, so the result is a whole number of 256-frame blocks and
    // may end in silence: a one-second clip at pitch 1 gives 173 blocks, 44288 frames. A looping
    // source ends only at the time cap.
    while (mixer.IsPlaying(id) && static_cast<double>(left.size()) < maxSeconds * Mixer::kFrequency) {
        mixer.Render(block.data(), 256);
        for (int i = 0; i < 256; ++i) left.push_back(block[2 * static_cast<std::size_t>(i)]);
    }
    return left;
}

// The value of one constant-level render after any volume ramp has settled.
float SteadyLevel(Mixer& mixer) {
    std::vector<float> block(2 * 512);
    mixer.Render(block.data(), 512);
    // This is the left sample of frame 400, so the level is only steady if ramps are shorter than
    // that. Each call moves the mix on by 512 frames.
    return block[2 * 400];
}

struct PitchCase {
    float pitch;
};
class MixerPitch : public ::testing::TestWithParam<PitchCase> {};

// One second of a 441 Hz sine: pitch p plays it in 1/p seconds at p times the frequency, and the
// in-between reads are interpolated, so the result is still a clean sine.
TEST_P(MixerPitch, ResamplesLengthAndFrequency) {
    const float pitch = GetParam().pitch;
    Mixer mixer;
    const auto id = Mixer::NewSourceId();
    mixer.SetParams(id, MixParams{1, pitch, false, false});
    ASSERT_TRUE(mixer.Play(id, audio_test::SineClip(441, 1.0)));
    std::vector<float> left = RenderLeft(mixer, id, 5);

    // The last block is padded after the clip ends, so the sounding length is taken from the last
    // audible sample and not from the size of the result.
    std::size_t lastSound = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::abs(left[i]) > 1e-4f) lastSound = i;
    EXPECT_NEAR(static_cast<double>(lastSound), 44100.0 / pitch, 60) << "frames sounded";
    EXPECT_NEAR(audio_test::Frequency(left, Mixer::kFrequency), 441.0 * pitch, 441.0 * pitch * 0.01);

    double worst = 0;
    // The fastest case, pitch 2, sounds for about 22050 frames, so 20000 are compared at every
    // listed pitch.
    for (std::size_t i = 0; i < 20000 && i < lastSound; ++i) {
        double ideal =
            0.5 * std::sin(2 * std::numbers::pi * 441.0 * pitch * static_cast<double>(i) / 44100.0);
        worst = std::max(worst, std::abs(ideal - left[i]));
    }
    // The sine changes by up to 0.031 per clip frame. At pitch 0.5, reading whole samples only
    // would be half a frame off, an error near 0.016, and would fail this limit.
    EXPECT_LT(worst, 0.01) << "distance from the ideal sine";
}

INSTANTIATE_TEST_SUITE_P(Rates, MixerPitch,
                         ::testing::Values(PitchCase{0.5f}, PitchCase{0.85f}, PitchCase{1.0f},
                                           PitchCase{1.3f}, PitchCase{2.0f}),
                         [](const ::testing::TestParamInfo<PitchCase>& p) {
                             // Test names can't contain a decimal point, so 0.85 becomes
                             // "pitch85".
                             return "pitch" + std::to_string(std::lround(p.param.pitch * 100));
                         });

TEST(Mixer, VolumeMuteAndMasterScaleTheMixLive) {
    struct Case {
        MixParams params;
        float master, shotScale, expected;
    };
    // The expected level is 0.25 times volume, master and shot scale, with volume held to 0..1.
    // Volume 0.5 with master 0.5 gives 0.0625, volume 2 stays at 0.25, and volume -1 gives
    // silence.
    const Case cases[] = {
        {{1, 1, false, true}, 1, 1, 0.25f}, {{0.5f, 1, false, true}, 1, 1, 0.125f},
        {{1, 1, true, true}, 1, 1, 0.0f},   {{0.5f, 1, false, true}, 0.5f, 1, 0.0625f},
        {{2, 1, false, true}, 1, 1, 0.25f}, {{1, 1, false, true}, 1, 0.5f, 0.125f},
        {{-1, 1, false, true}, 1, 1, 0.0f},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        const auto id = Mixer::NewSourceId();
        mixer.SetMasterVolume(c.master);
        mixer.SetParams(id, c.params);
        ASSERT_TRUE(mixer.PlayOneShot(id, audio_test::Level(1, 0.25), c.shotScale));
        EXPECT_NEAR(SteadyLevel(mixer), c.expected, 1e-4)
            << "volume " << c.params.volume << " master " << c.master;
    }

    // A change while playing reaches the very next frames, ramped over a few of them.
    Mixer mixer;
    const auto id = Mixer::NewSourceId();
    mixer.SetParams(id, MixParams{1, 1, false, true});
    mixer.Play(id, audio_test::Level(1, 0.25));
    EXPECT_NEAR(SteadyLevel(mixer), 0.25f, 1e-4);
    mixer.SetParams(id, MixParams{0.2f, 1, false, true});
    std::vector<float> block(2 * 512);
    mixer.Render(block.data(), 512);
    // The new target is 0.2 * 0.25 = 0.05. The first frame must already have left 0.25 without
    // having reached 0.05, as a sudden jump would; frame kRampFrames must have arrived.
    EXPECT_GT(block[0], 0.05f);
    EXPECT_LT(block[0], 0.25f);
    EXPECT_NEAR(block[2 * Mixer::kRampFrames], 0.05f, 1e-4);
}

TEST(Mixer, OneShotsOverlapTheOwnClipAndStopTogether) {
    Mixer mixer;
    const auto id = Mixer::NewSourceId();
    mixer.SetParams(id, MixParams{});
    mixer.Play(id, audio_test::Level(1, 0.25));
    mixer.PlayOneShot(id, audio_test::Level(0.05, 0.125), 1);
    mixer.PlayOneShot(id, audio_test::Level(0.05, 0.125), 1);
    EXPECT_EQ(mixer.ActiveVoices(), 3);
    // The own clip and two one-shots add up: 0.25 + 2 * 0.125 = 0.5. This uses 512 of each
    // one-shot's 2205 frames.
    EXPECT_NEAR(SteadyLevel(mixer), 0.5f, 1e-4);
    // Playing the own clip again restarts it and leaves the one-shots sounding.
    mixer.Play(id, audio_test::Level(1, 0.25));
    // Still three, because the restarted clip takes the place of the source's earlier own sound
    // instead of being added to it.
    EXPECT_EQ(mixer.ActiveVoices(), 3);
    EXPECT_NEAR(mixer.Position(id), 0.0, 1e-9);

    std::vector<float> block(2 * 4410);
    mixer.Render(block.data(), 4410);  // the 0.05 s one-shots end inside this block
    EXPECT_EQ(mixer.ActiveVoices(), 1);
    EXPECT_NEAR(SteadyLevel(mixer), 0.25f, 1e-4);

    mixer.PlayOneShot(id, audio_test::Level(1, 0.125), 1);
    // Stop ends the source's own clip and its one-shots alike.
    mixer.Stop(id);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_EQ(SteadyLevel(mixer), 0.0f);
}

TEST(Mixer, OwnClipLoopsWithoutAGapUntilLoopIsCleared) {
    Mixer mixer;
    const auto id = Mixer::NewSourceId();
    mixer.SetParams(id, MixParams{1, 1.3f, false, true});
    mixer.Play(id, audio_test::SineClip(441, 0.1));
    // The clip has 4410 frames, about 3392 at pitch 1.3, so one second crosses the seam a dozen
    // times or so.
    std::vector<float> left = RenderLeft(mixer, id, 1.0);
    ASSERT_TRUE(mixer.IsPlaying(id));
    // Every 10 ms window of the second holds a full-height wave: no silence at the seams.
    for (std::size_t w = 0; w + 441 <= left.size(); w += 441) {
        std::vector<float> window(left.begin() + static_cast<long>(w),
                                  left.begin() + static_cast<long>(w + 441));
        EXPECT_GT(audio_test::Peak(window), 0.45f) << "window at frame " << w;
    }
    EXPECT_NEAR(audio_test::Frequency(left, Mixer::kFrequency), 441 * 1.3, 441 * 1.3 * 0.01);

    mixer.SetParams(id, MixParams{1, 1.3f, false, false});
    std::vector<float> rest = RenderLeft(mixer, id, 1.0);
    EXPECT_FALSE(mixer.IsPlaying(id));
    // Clearing the loop lets the current pass run out. At most one full pass of 3392 frames is
    // left, plus up to one block of rounding from RenderLeft.
    EXPECT_LE(rest.size(), static_cast<std::size_t>(0.1 * 44100 / 1.3 + 256));
}

TEST(Mixer, FullVoicesGiveUpTheOldestOneShotButNeverAnOwnClip) {
    // Room for three voices: one own clip and two one-shots fill it, so the sound for d needs a
    // voice to be given up.
    Mixer mixer(3);
    const Mixer::SourceId a = Mixer::NewSourceId(), b = Mixer::NewSourceId(), c = Mixer::NewSourceId(),
                          d = Mixer::NewSourceId();
    mixer.Play(a, audio_test::Level(1, 0.1));
    mixer.PlayOneShot(b, audio_test::Level(1, 0.1), 1);
    mixer.PlayOneShot(c, audio_test::Level(1, 0.1), 1);
    EXPECT_TRUE(mixer.PlayOneShot(d, audio_test::Level(1, 0.1), 1));
    EXPECT_TRUE(mixer.IsPlaying(a));
    EXPECT_FALSE(mixer.IsPlaying(b)) << "the oldest one-shot gave way";
    EXPECT_TRUE(mixer.IsPlaying(c));
    EXPECT_TRUE(mixer.IsPlaying(d));

    Mixer owns(2);
    owns.Play(a, audio_test::Level(1, 0.1));
    owns.Play(b, audio_test::Level(1, 0.1));
    // With both voices held by own clips there is nothing to give up, so a new one-shot and a new
    // own clip are both refused, and the sounds already running are untouched.
    EXPECT_FALSE(owns.PlayOneShot(c, audio_test::Level(1, 0.1), 1));
    EXPECT_FALSE(owns.Play(c, audio_test::Level(1, 0.1)));
    EXPECT_TRUE(owns.IsPlaying(a) && owns.IsPlaying(b));
}

TEST(Mixer, PausingHoldsThePositionAndRendersSilence) {
    Mixer mixer;
    const auto id = Mixer::NewSourceId();
    mixer.Play(id, audio_test::Level(1, 0.25));
    std::vector<float> block(2 * 441);
    mixer.Render(block.data(), 441);
    EXPECT_NEAR(mixer.Position(id), 0.01, 1e-6);

    mixer.SetSourcePaused(id, true);
    // Pausing one source makes it report as not playing, unlike pausing the whole mix below.
    EXPECT_FALSE(mixer.IsPlaying(id));
    mixer.Render(block.data(), 441);
    EXPECT_EQ(audio_test::Peak(block), 0.0f);
    mixer.SetSourcePaused(id, false);

    mixer.SetPaused(true);
    EXPECT_TRUE(mixer.IsPlaying(id)) << "a paused mix keeps its sounds";
    mixer.Render(block.data(), 441);
    EXPECT_EQ(audio_test::Peak(block), 0.0f);
    // Position is in seconds: the first 441 frames gave 0.01, and neither paused render added to
    // it.
    EXPECT_NEAR(mixer.Position(id), 0.01, 1e-6);
    mixer.SetPaused(false);
    EXPECT_NEAR(SteadyLevel(mixer), 0.25f, 1e-4);
}

TEST(Mixer, StereoClipsKeepTheirSidesAndMonoFeedsBoth) {
    Mixer mixer;
    const auto id = Mixer::NewSourceId();
    std::vector<std::int16_t> lr;
    // Left is 8192 / 32768 = 0.25 and right is -4096 / 32768 = -0.125, so swapped or blended sides
    // would show.
    for (int i = 0; i < 4410; ++i) lr.insert(lr.end(), {8192, -4096});
    mixer.Play(id, engine::AudioClip::FromSamples("lr", 2, lr));
    mixer.PlayOneShot(id, audio_test::Level(0.1, 0.125), 1);
    std::vector<float> block(2 * 512);
    mixer.Render(block.data(), 512);
    // Samples 800 and 801 are the left and right of frame 400. The mono one-shot adds 0.125 to
    // both, giving 0.375 and 0.
    EXPECT_NEAR(block[800], 0.25f + 0.125f, 1e-4);
    EXPECT_NEAR(block[801], -0.125f + 0.125f, 1e-4);
}

}  // namespace
