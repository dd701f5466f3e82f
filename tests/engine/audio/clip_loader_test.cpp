/*
 * Checks how audio clips get from disk into memory. Test tones are written as WAV files into a
 * temporary folder, or taken from Ogg files in the source tree, then loaded either straight
 * through AudioClip::LoadFile or by bare name through Assets, which searches under a content root
 * shared by the process. Length, measured frequency and peak show whether the conversion to the
 * mix rate was right. The later tests also follow when decoding happens, since asking a clip for
 * its length, frames or samples can be what triggers it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "audio_fixtures.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/register_audio.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace {

using engine::AudioClip;

// Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1. Channels stay
// interleaved, so a stereo result has to be read with a stride of 2.
std::vector<float> ToFloat(const AudioClip& clip) {
    std::vector<float> out;
    for (auto v : clip.samples()) out.push_back(static_cast<float>(v) / 32768.0f);
    return out;
}

// Files at other rates and with other channel counts come out at 44.1 kHz with their length and
// pitch unchanged; anything wider than stereo folds into stereo.
TEST(AudioClipLoad, ConvertsWavFilesToTheMixRateKeepingLengthAndPitch) {
    struct Case {
        int rate, channels, expectedChannels;
        double seconds, frequency;
    };
    const Case cases[] = {{44100, 1, 1, 0.5, 441},
                          {22050, 2, 2, 0.3, 300},
                          {48000, 1, 1, 0.25, 1000},
                          {8000, 1, 1, 1.0, 200},
                          {44100, 6, 2, 0.2, 500}};
    TempFolder temp;
    for (const Case& c : cases) {
        // The channel count is part of the name because two cases share the rate 44100.
        auto file =
            temp.folder / ("tone" + std::to_string(c.rate) + "_" + std::to_string(c.channels) + ".wav");
        audio_test::WriteWav(file, c.rate, c.channels,
                             audio_test::Sine(c.frequency, c.seconds, c.rate, c.channels));
        std::string error;
        auto clip = AudioClip::LoadFile(file, error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels(), c.expectedChannels) << file;
        EXPECT_NEAR(clip->length(), c.seconds, 0.002) << file;
        // Measured at the mix rate, not the file's: 300 Hz written at 22050 and left unconverted
        // would read as 600 here, far outside the 1% allowed.
        EXPECT_NEAR(audio_test::Frequency(ToFloat(*clip), AudioClip::kFrequency,
                                          static_cast<std::size_t>(clip->channels())),
                    c.frequency, c.frequency * 0.01)
            << file;
    }
}

TEST(AudioClipLoad, DecodesOggVorbis) {
    std::string error;
    auto clip = AudioClip::LoadFile(BRAMBLE_TEST_DIR "/fixtures/tone440.ogg", error);  // 0.5 s, 22050 Hz mono
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_NEAR(clip->length(), 0.5, 0.005);
    EXPECT_NEAR(audio_test::Frequency(ToFloat(*clip), AudioClip::kFrequency), 440.0, 4.0);
    // Vorbis is lossy, so the peak is only held to within 0.05 of the tone's level.
    EXPECT_NEAR(audio_test::Peak(ToFloat(*clip)), 0.5, 0.05);
}

TEST(AudioClipLoad, AssetsFindClipsInSoundsThenMusicAndRefuseOtherPaths) {
    engine::RegisterAudioComponents();
    TempFolder temp;
    std::filesystem::create_directories(temp.folder / "sounds");
    std::filesystem::create_directories(temp.folder / "music");
    // Both folders get a "jump", told apart by length alone: 0.32 s here, 2 s in music.
    audio_test::WriteWav(temp.folder / "sounds" / "jump.wav", 44100, 1, audio_test::Sine(440, 0.32));
    audio_test::WriteWav(temp.folder / "music" / "jump.wav", 44100, 1, audio_test::Sine(440, 2.0));
    std::filesystem::copy_file(BRAMBLE_TEST_DIR "/fixtures/tone440.ogg", temp.folder / "music" / "menu.ogg");
    // A valid clip directly under the root, so "../secret" names a file that exists and its
    // refusal must come from the name itself.
    audio_test::WriteWav(temp.folder / "secret.wav", 44100, 1, audio_test::Sine(440, 0.1));
    std::ofstream(temp.folder / "sounds" / "broken.wav") << "RIFF, but not really";
    engine::Assets::SetContentRoot(temp.folder);

    std::filesystem::copy_file(BRAMBLE_SOURCE_DIR "/content/music/menu.ogg", temp.folder / "music" / "theme.ogg");

    std::string error;
    auto jump = engine::Assets::Load<AudioClip>("jump", error);
    ASSERT_TRUE(jump) << error;
    // Has to be asked before length(), which decodes the clip.
    EXPECT_FALSE(jump->decoded()) << "an effect is decoded when first used";
    EXPECT_NEAR(jump->length(), 0.32, 0.001) << "sounds/ comes before music/";
    EXPECT_TRUE(jump->decoded());
    EXPECT_FALSE(jump->streamed());
    EXPECT_EQ(jump->name(), "jump");
    // Compares pointers: the second load must return the same clip object, not an equal copy.
    EXPECT_EQ(engine::Assets::Load<AudioClip>("jump"), jump) << "decoded once, then shared";

    auto menu = engine::Assets::Load<AudioClip>("menu", error);
    ASSERT_TRUE(menu) << error;
    EXPECT_NEAR(menu->length(), 0.5, 0.005);
    EXPECT_FALSE(menu->streamed()) << "not at the mix rate: decoded whole";
    auto theme = engine::Assets::Load<AudioClip>("theme", error);
    ASSERT_TRUE(theme) << error;
    EXPECT_TRUE(theme->streamed()) << "music at the mix rate plays from its file";
    EXPECT_TRUE(theme->samples().empty());
    EXPECT_NEAR(theme->length(), 40.0, 0.01);

    for (const char* bad : {"../secret", "sounds/jump", "..", ""}) {
        // Cleared each time so that a message left by the previous name cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(engine::Assets::Load<AudioClip>(bad, error)) << bad;
        EXPECT_NE(error.find("without folders"), std::string::npos) << error;
    }
    error.clear();
    EXPECT_FALSE(engine::Assets::Load<AudioClip>("missing", error));
    EXPECT_NE(error.find("clip \"missing\""), std::string::npos) << error;
    error.clear();
    // Unlike a clip that goes bad later, this one is refused at load, even though decoding is put
    // off.
    EXPECT_FALSE(engine::Assets::Load<AudioClip>("broken", error));
    EXPECT_NE(error.find("broken.wav"), std::string::npos) << error;
    // The root outlives this test and the temporary folder does not, so later tests need the real
    // one back.
    engine::Assets::SetContentRoot(BRAMBLE_SOURCE_DIR "/content");
}

// A file checked at load but decoded at its first use may have gone bad in between: the clip is
// silent (nothing to mix) and says why, once.
TEST(AudioClipLoad, AnEffectThatTurnsUnreadableBeforeItsFirstUsePlaysSilentAndSaysSo) {
    TempFolder temp;
    const auto file = temp.folder / "pop.wav";
    audio_test::WriteWav(file, 44100, 1, audio_test::Sine(440, 0.1));
    std::string error;
    auto clip = AudioClip::LoadFile(file, error, engine::ClipDecode::OnFirstUse);
    ASSERT_TRUE(clip) << error;
    // The temporary stream closes at the end of this statement, so the new content is on disk
    // before the clip first reads it.
    std::ofstream(file, std::ios::trunc) << "RIFF, but not any more";
    engine::Log::BeginCapture();
    // This call is the first use and triggers the failed decode, so the log capture must already
    // be running. The samples() call after it must not log again, which the count of one line
    // confirms.
    EXPECT_EQ(clip->frames(), 0u);
    EXPECT_TRUE(clip->samples().empty());
    const auto lines = engine::Log::Captured();
    engine::Log::EndCapture();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("pop.wav"), std::string::npos) << lines[0];
}

}  // namespace
