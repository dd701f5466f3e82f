#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Mixer;

/// The sound device, opened through SDL_mixer at 44.1 kHz, 16-bit stereo, and fed from a Mixer
/// through SDL_mixer's music hook on the audio thread. Only one is open at a time in a process.
class AudioDevice {
  public:
    /// Opens the system's device; when that fails (no sound card), quits the audio subsystem and
    /// opens SDL's silent "dummy" driver instead. nullptr (logged) when neither opens or another
    /// device is already open.
    static std::unique_ptr<AudioDevice> Open(Mixer& mixer);
    /// Unhooks the mixer, closes the device and quits the audio subsystem.
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// The SDL audio driver in use ("alsa", "pulseaudio", "dummy" ...).
    const std::string& driver() const { return driver_; }

  private:
    AudioDevice(Mixer& mixer, std::string driver);
    static void Fill(void* self, std::uint8_t* stream, int len);

    Mixer* mixer_;
    std::string driver_;
    std::vector<float> buffer_;
};

}  // namespace engine
