/*
 * Feeds the mixer's float output to SDL_mixer as 16-bit samples. Open claims a process-wide flag,
 * tries the system device and then the silent driver, and installs Fill as the music hook once the
 * object exists. From then on the audio thread calls Fill, which renders into the object's buffer,
 * so the Mixer must outlive the device.
 */
#include "engine/audio/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"

namespace engine {
namespace {
constexpr int kChunkFrames = 1024;
std::atomic<bool> gDeviceOpen{false};

// Starts the audio subsystem and opens the mixer in exactly our format (SDL converts if the
// hardware wants another). Leaves nothing open on failure.
bool OpenMixer(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudioDevice(Mixer::kFrequency, AUDIO_S16SYS, 2, kChunkFrames, nullptr, 0) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency != Mixer::kFrequency ||
        format != AUDIO_S16SYS || channels != 2) {
        error = "the device did not take 44.1 kHz 16-bit stereo";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(Mixer& mixer) {
    // exchange tests and claims the flag in one step, so two threads cannot both get through. The
    // refused caller leaves it set, since it belongs to the open device.
    if (gDeviceOpen.exchange(true)) {
        Log::Warning("Audio: a sound device is already open; this one runs without a device");
        return nullptr;
    }
    std::string error;
    if (!OpenMixer(error)) {
        Log::Warning("Audio: no sound device (" + error + "); using the silent driver");
        // SDL reads this variable when the audio subsystem starts, so it must be set before the
        // second attempt.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!OpenMixer(error)) {
            Log::Error("Audio: cannot open even the silent driver (" + error +
                       "); sounds are timed without a device");
            gDeviceOpen = false;
            return nullptr;
        }
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    std::unique_ptr<AudioDevice> device(new AudioDevice(mixer, driver ? driver : ""));
    // Hooked last, because the audio thread may call Fill at once and needs a finished object.
    Mix_HookMusic(&AudioDevice::Fill, device.get());
    return device;
}

AudioDevice::AudioDevice(Mixer& mixer, std::string driver)
    : mixer_(&mixer), driver_(std::move(driver)), buffer_(2 * kChunkFrames) {}

AudioDevice::~AudioDevice() {
    // Mix_HookMusic takes the device lock, so the callback has finished when it returns.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gDeviceOpen = false;
}

void AudioDevice::Fill(void* self, std::uint8_t* stream, int len) {
    auto* device = static_cast<AudioDevice*>(self);
    auto* out = reinterpret_cast<Sint16*>(stream);
    int frames = len / static_cast<int>(2 * sizeof(Sint16));
    while (frames > 0) {
        // The buffer holds 1,024 stereo frames, so larger requests are split: 2,500 frames are
        // rendered as 1,024, 1,024 and 452.
        const int n = std::min(frames, kChunkFrames);
        device->mixer_->Render(device->buffer_.data(), n);
        for (int i = 0; i < 2 * n; ++i) {
            // Loud mixes can pass full scale; 1.5 is held at 1.0 and becomes 32767 instead of
            // overflowing 16 bits.
            const float v = std::clamp(device->buffer_[static_cast<std::size_t>(i)], -1.0f, 1.0f);
            out[i] = static_cast<Sint16>(v * 32767.0f);
        }
        out += 2 * n;
        frames -= n;
    }
}

}  // namespace engine
