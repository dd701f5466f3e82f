#include <gtest/gtest.h>

#include "audio_fixtures.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/register_audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

using engine::AudioSource;

constexpr float kFrame = 1.0f / 60;

// A headless engine with the sound service, and sources on fresh objects.
class AudioSourceTest : public ::testing::Test {
  protected:
    AudioSourceTest() : audio(engine::AddAudioSystem(engine, true)) { engine::RegisterAudioComponents(); }

    AudioSource& MakeSource(const std::string& name, std::shared_ptr<engine::AudioClip> clip = nullptr) {
        auto& source = engine.CreateObject(name).AddComponent<AudioSource>();
        source.clip = std::move(clip);
        return source;
    }
    // Runs frames until `seconds` of frame time have passed.
    void Run(double seconds) {
        for (double t = 0; t + 1e-9 < seconds; t += kFrame) engine.Tick(kFrame);
    }
    // Seconds of frames until the source stops playing (capped at `limit`).
    double SecondsUntilSilent(AudioSource& source, double limit = 5) {
        double t = 0;
        while (source.isPlaying() && t < limit) {
            engine.Tick(kFrame);
            t += kFrame;
        }
        return t;
    }
    // The source falls silent in the first frame that ends at or after `seconds` from now.
    void ExpectSilentAfter(AudioSource& source, double seconds) {
        const double t = SecondsUntilSilent(source);
        EXPECT_GE(t, seconds - 1e-6);
        EXPECT_LT(t, seconds + kFrame);
    }
    // Lets settings written now reach the mixer and any volume ramp pass, then starts a fresh capture.
    void Settle() {
        engine.Tick(kFrame);
        engine.Tick(kFrame);
        audio.StartCapture();
    }

    engine::Engine engine;
    engine::AudioSystem& audio;
};

// Headless, a clip sounds for its length divided by the pitch, in the frames' real time, whatever
// the game's time scale.
TEST_F(AudioSourceTest, PlaysForTheClipLengthOverPitchThenStops) {
    struct Case {
        float pitch, timeScale;
    };
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{0.85f, 1}, Case{1.3f, 1}, Case{1, 0}}) {
        engine::Time::SetTimeScale(c.timeScale);
        auto& source = MakeSource("jumper", audio_test::SineClip(440, 0.5));
        source.pitch = c.pitch;
        source.Play();
        EXPECT_TRUE(source.isPlaying());
        engine.Tick(kFrame);
        EXPECT_NEAR(source.time(), kFrame * c.pitch, 1e-3) << "pitch " << c.pitch;
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", time scale " << c.timeScale);
        ExpectSilentAfter(source, 0.5 / c.pitch - kFrame);
        EXPECT_FALSE(source.isPlaying());
    }
    engine::Time::SetTimeScale(1);
}

TEST_F(AudioSourceTest, VolumePitchAndMuteApplyWhilePlaying) {
    auto& source = MakeSource("BGMusic", audio_test::Level(10, 0.5));
    source.loop = true;
    source.Play();
    audio.StartCapture();
    Run(0.1);
    EXPECT_NEAR(audio_test::Peak(audio.TakeCapture()), 0.5f, 1e-3);

    // Written by game code, heard from the next frame on.
    source.volume = 0.2f;
    source.pitch = 0.5f;
    Settle();
    const float before = source.time();
    Run(0.5);
    EXPECT_NEAR(audio_test::Peak(audio.TakeCapture()), 0.1f, 1e-3);
    EXPECT_NEAR(source.time() - before, 0.25, 0.01) << "half speed at pitch 0.5";

    source.mute = true;
    Settle();
    Run(0.1);
    EXPECT_EQ(audio_test::Peak(audio.TakeCapture()), 0.0f);
    EXPECT_TRUE(source.isPlaying()) << "muted sounds keep running";

    source.mute = false;
    audio.SetMasterVolume(0.5f);
    Settle();
    Run(0.1);
    EXPECT_NEAR(audio_test::Peak(audio.TakeCapture()), 0.05f, 1e-3);
}

// The character swaps its own source's clip and pitch and plays it: the new clip starts from its
// beginning at the new pitch, and until Play() the old one goes on.
TEST_F(AudioSourceTest, SwappedClipSoundsFromTheNextPlay) {
    auto jump = audio_test::SineClip(440, 1.0, "jump");
    auto hit = audio_test::SineClip(440, 0.5, "hitByEnemy");
    auto& source = MakeSource("character", jump);
    source.Play();
    Run(0.2);
    source.clip = hit;
    Run(0.1);
    EXPECT_EQ(audio.mixer().PlayingClip(source.id()), jump);
    EXPECT_NEAR(source.time(), 0.3, 0.02);

    source.pitch = 0.85f;
    source.Play();
    EXPECT_EQ(audio.mixer().PlayingClip(source.id()), hit);
    EXPECT_NEAR(source.time(), 0.0, 1e-6);
    ExpectSilentAfter(source, 0.5 / 0.85);
}

TEST_F(AudioSourceTest, OneShotsOverlapThePlayingClip) {
    auto& source = MakeSource("SoundManager", audio_test::Level(2, 0.25));
    source.Play();
    source.PlayOneShot(audio_test::Level(0.2, 0.125), 1);
    source.PlayOneShot(audio_test::Level(0.2, 0.125), 0.5f);
    EXPECT_EQ(audio.mixer().ActiveVoices(), 3);
    audio.StartCapture();
    Run(0.1);
    EXPECT_NEAR(audio_test::Peak(audio.TakeCapture()), 0.25f + 0.125f + 0.0625f, 1e-3);
    Run(0.2);
    EXPECT_EQ(audio.mixer().ActiveVoices(), 1);
    audio.TakeCapture();
    Run(0.1);
    EXPECT_NEAR(audio_test::Peak(audio.TakeCapture()), 0.25f, 1e-3);

    // One-shots alone also count as playing, and end by themselves.
    source.Stop();
    source.PlayOneShot(audio_test::Level(0.1, 0.125));
    EXPECT_TRUE(source.isPlaying());
    ExpectSilentAfter(source, 0.1);
}

TEST_F(AudioSourceTest, LoopKeepsPlayingUntilCleared) {
    auto& source = MakeSource("fireLoop", audio_test::SineClip(440, 0.25));
    source.loop = true;
    source.Play();
    Run(2.0);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_LT(source.time(), 0.25f);
    source.loop = false;
    EXPECT_LE(SecondsUntilSilent(source), 0.25 + 2 * kFrame);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, DestroyedOrDisabledSourcesFallSilent) {
    auto& music = MakeSource("music", audio_test::Level(5, 0.25));
    auto& effect = MakeSource("effect", audio_test::Level(5, 0.25));
    music.loop = true;
    music.Play();
    effect.Play();
    effect.PlayOneShot(audio_test::Level(5, 0.25));
    Run(0.1);
    EXPECT_EQ(audio.mixer().ActiveVoices(), 3);

    engine.Destroy(&effect.gameObject());
    engine.Tick(kFrame);
    EXPECT_EQ(audio.mixer().ActiveVoices(), 1) << "the destroyed object's sounds stopped";

    auto musicRef = music.SelfRef<AudioSource>();
    music.gameObject().SetActive(false);
    EXPECT_EQ(audio.mixer().ActiveVoices(), 0);
    audio.StartCapture();
    Run(0.1);
    EXPECT_EQ(audio_test::Peak(audio.TakeCapture()), 0.0f);

    engine::Log::BeginCapture();
    musicRef->Play();
    EXPECT_FALSE(musicRef->isPlaying());
    EXPECT_TRUE(engine::Log::SawPart("inactive or disabled"));
    engine::Log::EndCapture();
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheObjectBecomesActive) {
    auto& obj = engine.CreateObject("ambience");
    obj.SetActive(false);
    auto& source = obj.AddComponent<AudioSource>();
    source.clip = audio_test::Level(1, 0.25);
    source.playOnAwake = true;
    EXPECT_FALSE(source.isPlaying());
    obj.SetActive(true);
    EXPECT_TRUE(source.isPlaying());

    auto& quiet = MakeSource("quiet", audio_test::Level(1, 0.25));
    quiet.gameObject().SetActive(false);
    quiet.gameObject().SetActive(true);
    EXPECT_FALSE(quiet.isPlaying()) << "playOnAwake is off by default";
}

// The settings popup's sweep: every source of the loaded scenes, kept ones and inactive ones
// included, except those it skips by name.
TEST_F(AudioSourceTest, AllSourcesReachesEverySourceOfTheLoadedScenes) {
    auto& music = MakeSource("BGMusic", audio_test::Level(5, 0.5));
    engine.DontDestroyOnLoad(music.gameObject());
    auto& manager = MakeSource("SoundManager");
    auto& character = MakeSource("character", audio_test::Level(5, 0.5));
    auto& popup = MakeSource("popup");
    popup.gameObject().SetActive(false);

    auto all = engine::Audio::AllSources();
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(engine::Audio::AllSources(false).size(), 3u);
    EXPECT_EQ(engine::Audio::System(), &audio);

    music.Play();
    character.Play();
    for (AudioSource* s : all)
        if (s->gameObject().name != "BGMusic" && s->gameObject().name != "SoundManager") s->volume = 0;
    EXPECT_EQ(popup.volume, 0.0f);
    EXPECT_EQ(manager.volume, 1.0f);
    Settle();
    Run(0.1);
    EXPECT_NEAR(audio_test::Peak(audio.TakeCapture()), 0.5f, 1e-3) << "only the music is heard";
}

TEST_F(AudioSourceTest, PausingTheAudioHoldsEverySound) {
    auto& source = MakeSource("music", audio_test::Level(1, 0.25));
    source.Play();
    Run(0.2);
    audio.SetPaused(true);
    const float at = source.time();
    Run(1.0);
    EXPECT_FLOAT_EQ(source.time(), at);
    EXPECT_TRUE(source.isPlaying());
    audio.SetPaused(false);

    source.Pause();
    Run(0.5);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.time(), at);
    source.UnPause();
    ExpectSilentAfter(source, 1.0 - at);
}

}  // namespace
