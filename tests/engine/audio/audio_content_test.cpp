/*
 * Writes two WAV files and two scene files into a temporary folder, makes it the content root and
 * opens the scenes through a ContentLoader. The first scene shows that fields and named clips
 * reach the AudioSource components and that the music can be heard in the captured output. The
 * second shows that an unknown clip name ends up in the engine's fatal error. The content root is
 * static state, so the test sets it back at the end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "audio_fixtures.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/register_audio.h"
#include "engine/content/content_loader.h"
#include "engine/core/engine.h"

namespace {

// A scene file names a source's clip by its asset name and sets its fields; a source marked to
// play on awake starts when the scene opens.
TEST(AudioContent, SceneFilesSetSourcesAndTheirClipsByName) {
    TempFolder temp;
    // Opening an output stream does not create missing folders, so they are made before the files
    // are written.
    std::filesystem::create_directories(temp.folder / "scenes");
    std::filesystem::create_directories(temp.folder / "music");
    std::filesystem::create_directories(temp.folder / "sounds");
    audio_test::WriteWav(temp.folder / "music" / "menu.wav", 22050, 2, audio_test::Sine(220, 1.0, 22050, 2));
    audio_test::WriteWav(temp.folder / "sounds" / "jump.wav", 44100, 1, audio_test::Sine(440, 0.32));
    std::ofstream(temp.folder / "scenes" / "menu.json") << R"({"objects": [
        {"name": "BGMusic", "components": [{"type": "AudioSource", "clip": "menu", "loop": true,
                                            "volume": 0.5, "playOnAwake": true}]},
        {"name": "character", "components": [{"type": "AudioSource", "clip": "jump", "pitch": 1.3,
                                              "mute": true}]}]})";
    std::ofstream(temp.folder / "scenes" / "broken.json") << R"({"objects": [
        {"name": "BGMusic", "components": [{"type": "AudioSource", "clip": "nothing"}]}]})";
    engine::Assets::SetContentRoot(temp.folder);
    engine::RegisterAudioComponents();

    engine::Engine engine;
    auto& audio = engine::AddAudioSystem(engine, true);
    engine.SetSceneSource(std::make_shared<engine::ContentLoader>());
    ASSERT_TRUE(engine.LoadScene("menu")) << engine.FatalError();
    ASSERT_TRUE(engine.FatalError().empty()) << engine.FatalError();

    auto* music = engine.Find("BGMusic")->GetComponent<engine::AudioSource>();
    auto* character = engine.Find("character")->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(music && character);
    // Stops here if a clip was not resolved, since the next lines read through the pointer.
    ASSERT_TRUE(music->clip && character->clip);
    EXPECT_NEAR(music->clip->length(), 1.0, 0.002);
    EXPECT_EQ(music->clip->channels(), 2);
    EXPECT_TRUE(music->isPlaying()) << "play on awake";
    EXPECT_FALSE(character->isPlaying());
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(character->pitch, 1.3f);
    EXPECT_TRUE(character->mute);
    audio.StartCapture();
    // Six frames make 0.1 s, which is 22 cycles of the 220 Hz tone, enough to reach its peak.
    for (int i = 0; i < 6; ++i) engine.Tick(1.0f / 60);
    // Only the music counts here, at its volume of 0.5; the other source is muted and not playing.
    EXPECT_NEAR(audio_test::Peak(audio.TakeCapture()), 0.25f, 0.01);

    engine.LoadScene("broken");
    EXPECT_NE(engine.FatalError().find("clip \"nothing\""), std::string::npos) << engine.FatalError();
    engine::Assets::SetContentRoot(BRAMBLE_SOURCE_DIR "/content");
}

}  // namespace
