// Sounds advanced without mixing (no device, no capture) must be where a mix would have left
// them: the next mix that is heard is the same, sample for sample.
#include <gtest/gtest.h>

#include <vector>

#include "audio_fixtures.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"

namespace {

using engine::AudioClip;
using engine::AudioSystem;
using engine::ClipDecode;
using engine::Mixer;
using engine::MixParams;

// The game's menu music (40 s, stereo), streamed: each voice that plays it reads the file itself.
std::shared_ptr<AudioClip> StreamedMusic() {
    std::string error;
    auto clip = AudioClip::LoadFile(BRAMBLE_SOURCE_DIR "/content/music/menu.ogg", error, ClipDecode::Streamed);
    EXPECT_TRUE(clip && clip->streamed()) << error;
    return clip;
}

struct SkipCase {
    const char* name;
    float pitch;          // of the source, for its own sound and its one-shots
    double startSeconds;  // where the own sound starts in its clip
    bool loop;
    int skipFrames;   // advanced unmixed in one, mixed all along in the other
    float newVolume;  // set just before the skip, so a volume ramp is under way
    bool streamed = false;  // the own sound is streamed music instead of a sine in memory
};

// The same sounds in any mixer: an own sine, a short one-shot that ends inside the skip and a
// long one that sounds on past it.
Mixer::SourceId PlayScene(Mixer& mixer, const SkipCase& c) {
    const auto id = Mixer::NewSourceId();
    mixer.SetParams(id, MixParams{0.8f, c.pitch, false, c.loop});
    if (c.streamed)
        mixer.Play(id, StreamedMusic(), c.startSeconds);
    else
        mixer.Play(id, audio_test::SineClip(441, 0.25), c.startSeconds);
    mixer.PlayOneShot(id, audio_test::Level(0.02, 0.2), 1);
    mixer.PlayOneShot(id, audio_test::SineClip(300, 1.0), 0.5f);
    std::vector<float> warm(2 * 300);
    mixer.Render(warm.data(), 300);  // both mixers reach the skip with their ramps settled
    mixer.SetParams(id, MixParams{c.newVolume, c.pitch, false, c.loop});
    return id;
}

class MixerSkip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(MixerSkip, LeavesEverySoundWhereAMixWouldAndTheNextMixIsIdentical) {
    const SkipCase& c = GetParam();
    Mixer mixed, skipped;
    const auto a = PlayScene(mixed, c);
    const auto b = PlayScene(skipped, c);
    std::vector<float> unheard(2 * static_cast<std::size_t>(c.skipFrames));
    mixed.Render(unheard.data(), c.skipFrames);
    skipped.Skip(c.skipFrames);

    EXPECT_EQ(skipped.ActiveVoices(), mixed.ActiveVoices());
    EXPECT_EQ(skipped.IsPlaying(b), mixed.IsPlaying(a));
    EXPECT_EQ(skipped.Position(b), mixed.Position(a));  // exact, not near

    std::vector<float> heardMixed(2 * 8820), heardSkipped(2 * 8820);
    mixed.Render(heardMixed.data(), 8820);
    skipped.Render(heardSkipped.data(), 8820);
    EXPECT_GT(audio_test::Peak(heardMixed), 0.05f) << "the case should leave something to hear";
    for (std::size_t i = 0; i < heardMixed.size(); ++i)
        ASSERT_EQ(heardSkipped[i], heardMixed[i]) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MixerSkip,
    ::testing::Values(SkipCase{"WholeFramesAtTheClipsRate", 1.0f, 0.0, false, 4410, 0.8f},
                      SkipCase{"OwnSoundLoopsDuringTheSkip", 1.0f, 0.1, true, 13000, 0.8f},
                      SkipCase{"OwnSoundEndsDuringTheSkip", 1.0f, 0.0, false, 12000, 0.8f},
                      SkipCase{"FractionalPitchSteps", 1.37f, 0.0, false, 4410, 0.8f},
                      SkipCase{"FractionalStartAndLoopAtLowPitch", 0.61f, 0.0123, true, 20000, 0.8f},
                      SkipCase{"VolumeRampUnderWay", 1.0f, 0.0, false, 20, 0.2f},
                      SkipCase{"FewFramesAtHighPitch", 2.5f, 0.05, true, 7, 1.0f},
                      // Streamed: the skipped voice decodes nothing and then reads on from, or
                      // seeks to, where the mixed one got by decoding every block.
                      SkipCase{"StreamedMusicWithinABlock", 1.0f, 1.0, false, 1000, 0.8f, true},
                      SkipCase{"StreamedMusicPastItsBlock", 1.0f, 1.0, false, 4410, 0.8f, true},
                      SkipCase{"StreamedMusicFarAhead", 1.0f, 2.0, false, 3 * 44100, 0.8f, true},
                      SkipCase{"StreamedMusicLoopsDuringTheSkip", 1.0f, 39.9, true, 13000, 0.8f, true},
                      SkipCase{"StreamedMusicAtAFractionalPitch", 0.61f, 39.95, true, 20000, 0.8f, true}),
    [](const ::testing::TestParamInfo<SkipCase>& c) { return std::string(c.param.name); });

TEST(MixerSkip, HeldAndPausedSoundsStayWhereTheyAre) {
    Mixer mixer;
    const auto own = Mixer::NewSourceId(), other = Mixer::NewSourceId();
    mixer.SetParams(own, MixParams{});
    mixer.SetParams(other, MixParams{});
    mixer.Play(own, audio_test::SineClip(441, 0.5));
    mixer.Play(other, audio_test::SineClip(441, 0.5));
    mixer.SetSourcePaused(own, true);
    mixer.Skip(4410);
    EXPECT_EQ(mixer.Position(own), 0.0);
    EXPECT_EQ(mixer.Position(other), 0.1);
    mixer.SetPaused(true);
    mixer.Skip(4410);
    EXPECT_EQ(mixer.Position(other), 0.1);
}

// The headless service: one capture runs from the start, the other starts after frames that
// nobody heard (and so were advanced unmixed); from there on the two are the same.
TEST(AudioSystemHeadless, ACaptureAfterUnheardFramesMatchesOneMixedAllAlong) {
    AudioSystem heardAll(true), heardLate(true);
    ASSERT_FALSE(heardAll.deviceOpen());
    const auto music = StreamedMusic();
    for (AudioSystem* s : {&heardAll, &heardLate}) {
        const auto id = Mixer::NewSourceId();
        s->mixer().SetParams(id, MixParams{0.7f, 1.12f, false, true});
        s->mixer().Play(id, audio_test::SineClip(441, 0.3));
        s->mixer().PlayOneShot(id, audio_test::Level(0.1, 0.3), 1);
        // Music near its end: it loops back to its start while nobody hears it.
        const auto musicId = Mixer::NewSourceId();
        s->mixer().SetParams(musicId, MixParams{0.5f, 1, false, true});
        s->mixer().Play(musicId, music, music->length() - 0.3);
    }
    heardAll.StartCapture();
    constexpr int kUnheard = 37;  // frames of 1/60 s: the one-shot ends, the loop wraps
    for (int i = 0; i < kUnheard; ++i) {
        heardAll.Advance(1.0 / 60);
        heardLate.Advance(1.0 / 60);
    }
    const std::size_t skipped = heardAll.TakeCapture().size();
    heardLate.StartCapture();
    for (int i = 0; i < 30; ++i) {
        heardAll.Advance(1.0 / 60);
        heardLate.Advance(1.0 / 60);
    }
    std::vector<float> all = heardAll.TakeCapture(), late = heardLate.TakeCapture();
    EXPECT_GT(skipped, 0u);
    ASSERT_EQ(late.size(), all.size());
    EXPECT_GT(audio_test::Peak(all), 0.1f);
    for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(late[i], all[i]) << "sample " << i;
    EXPECT_EQ(heardLate.mixer().ActiveVoices(), heardAll.mixer().ActiveVoices());
}

}  // namespace
