/*
 * Moves the mixer along frame by frame and keeps its settings in step with the audio sources.
 * While a device is open, the device pulls the sound; without one, BeginFrame advances the mixer
 * by the frame's time and mixes samples only for a capture. Track registers a source, EndFrame
 * passes on its current settings, and Forget or OnObjectDestroyed takes it out of the mixer.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"

namespace engine {

AudioSystem::AudioSystem(bool headless, bool deviceAfterFirstFrame) {
    if (headless) return;
    if (deviceAfterFirstFrame)
        framesToDevice_ = 2;
    else
        device_ = AudioDevice::Open(mixer_);
}

AudioSystem::~AudioSystem() = default;

std::string AudioSystem::driverName() const {
    return device_ ? device_->driver() : std::string();
}

void AudioSystem::BeginFrame() {
    // Starting from 2, the count reaches 0 in the second BeginFrame, after one whole frame has
    // run. If opening fails, the line below takes over in the same call.
    if (framesToDevice_ > 0 && --framesToDevice_ == 0) device_ = AudioDevice::Open(mixer_);
    if (!device_) Advance(Time::unscaledDeltaTime());
}

void AudioSystem::Advance(double seconds) {
    // A device still to open plays the sounds from where they are when it opens.
    if (device_ || framesToDevice_ > 0 || !(seconds > 0)) return;
    // The fraction is carried over so that time does not drift: 1/144 s is 306.25 frames, so 306
    // are used and the rest adds one more every fourth call.
    pendingFrames_ += seconds * Mixer::kFrequency;
    const auto frames = static_cast<int>(std::floor(pendingFrames_));
    if (frames <= 0) return;
    pendingFrames_ -= frames;
    if (!capturing_) {
        // Nothing listens: the sounds move on as if mixed, and no sample is computed.
        mixer_.Skip(frames);
        return;
    }
    scratch_.resize(2 * static_cast<std::size_t>(frames));
    mixer_.Render(scratch_.data(), frames);
    capture_.insert(capture_.end(), scratch_.begin(), scratch_.end());
}

void AudioSystem::StartCapture() {
    capturing_ = true;
    capture_.clear();
}

std::vector<float> AudioSystem::TakeCapture() {
    std::vector<float> out;
    out.swap(capture_);
    return out;
}

void AudioSystem::EndFrame() {
    // Dead references must go first, because the loop below dereferences each entry.
    std::erase_if(tracked_, [](const Ref<AudioSource>& r) { return !r; });
    for (auto& ref : tracked_) mixer_.SetParams(ref->id(), ref->Params());
}

void AudioSystem::Track(AudioSource& source) {
    // Applied even to a source already in the list, so its settings reach the mixer without
    // waiting for EndFrame.
    mixer_.SetParams(source.id(), source.Params());
    for (auto& ref : tracked_)
        if (ref.get() == &source) return;
    tracked_.push_back(source.SelfRef<AudioSource>());
}

void AudioSystem::Forget(AudioSource& source) {
    mixer_.Forget(source.id());
    std::erase_if(tracked_, [&](const Ref<AudioSource>& r) { return r.get() == &source || !r; });
}

void AudioSystem::OnObjectDestroyed(GameObject& obj) {
    // Also catches sources destroyed before their Awake ran (no OnDestroy for those).
    for (auto& c : obj.Components())
        if (auto* source = dynamic_cast<AudioSource*>(c.get())) mixer_.Forget(source->id());
}

std::vector<AudioSource*> Audio::AllSources(bool includeInactive) {
    if (!Engine::Exists()) return {};
    return Engine::Get().FindObjectsOfType<AudioSource>(includeInactive);
}

AudioSystem* Audio::System() {
    return Engine::Exists() ? Engine::Get().GetSystem<AudioSystem>() : nullptr;
}

}  // namespace engine
