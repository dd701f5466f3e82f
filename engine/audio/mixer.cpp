#include "engine/audio/mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {
namespace {
constexpr float kSampleScale = 1.0f / 32768.0f;

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// A read position that reached the clip's end: wrapped into the clip for a loop (true), or the
// sound is over (false). Mixing and skipping share it, so both end and wrap on the same frame.
bool WrapAtEnd(double& position, double end, bool loop) {
    if (position < end) return true;
    if (!loop) return false;
    position = std::fmod(position, end);
    return true;
}
}  // namespace

Mixer::Mixer(int voices) : voices_(static_cast<std::size_t>(std::max(voices, 1))) {}

Mixer::SourceId Mixer::NewSourceId() {
    static std::atomic<SourceId> next{1};
    return next.fetch_add(1);
}

void Mixer::SetParams(SourceId source, const MixParams& params) {
    std::lock_guard lock(mutex_);
    params_[source] = params;
}

Mixer::Voice* Mixer::FindOwn(SourceId source) {
    for (auto& v : voices_)
        if (v.clip && v.own && v.source == source) return &v;
    return nullptr;
}

const Mixer::Voice* Mixer::FindOwn(SourceId source) const {
    for (auto& v : voices_)
        if (v.clip && v.own && v.source == source) return &v;
    return nullptr;
}

Mixer::Voice* Mixer::Acquire() {
    Voice* oldestShot = nullptr;
    for (auto& v : voices_) {
        if (!v.clip) return &v;
        if (!v.own && (!oldestShot || v.serial < oldestShot->serial)) oldestShot = &v;
    }
    return oldestShot;  // null when every voice carries a source's own sound
}

float Mixer::TargetGain(const Voice& v, const MixParams& p) const {
    return p.mute ? 0.0f : Clamp01(p.volume) * Clamp01(v.scale) * master_;
}

bool Mixer::Play(SourceId source, std::shared_ptr<const AudioClip> clip, double startSeconds) {
    std::unique_ptr<ClipStream> stream;
    if (clip) {
        clip->Decode();
        stream = clip->OpenStream();
    }
    std::lock_guard lock(mutex_);
    Voice* v = FindOwn(source);
    if (!clip) {
        if (v) *v = Voice{};
        return true;
    }
    if (!v) v = Acquire();
    if (!v) return false;
    const double frames = static_cast<double>(clip->frames());
    *v = Voice{};
    v->clip = std::move(clip);
    v->stream = std::move(stream);
    v->source = source;
    v->own = true;
    v->position = std::clamp(startSeconds * kFrequency, 0.0, std::max(frames - 1, 0.0));
    v->serial = ++serial_;
    v->gain = TargetGain(*v, params_[source]);
    return true;
}

bool Mixer::PlayOneShot(SourceId source, std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip) return false;
    clip->Decode();
    std::unique_ptr<ClipStream> stream = clip->OpenStream();
    std::lock_guard lock(mutex_);
    Voice* v = Acquire();
    if (!v) return false;
    *v = Voice{};
    v->clip = std::move(clip);
    v->stream = std::move(stream);
    v->source = source;
    v->scale = volumeScale;
    v->serial = ++serial_;
    v->gain = TargetGain(*v, params_[source]);
    return true;
}

void Mixer::Stop(SourceId source) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.clip && v.source == source) v = Voice{};
}

void Mixer::SetSourcePaused(SourceId source, bool paused) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.clip && v.source == source) v.held = paused;
}

void Mixer::Forget(SourceId source) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.clip && v.source == source) v = Voice{};
    params_.erase(source);
}

bool Mixer::IsPlaying(SourceId source) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(),
                       [source](const Voice& v) { return v.clip && v.source == source && !v.held; });
}

double Mixer::Position(SourceId source) const {
    std::lock_guard lock(mutex_);
    const Voice* v = FindOwn(source);
    return v ? v->position / kFrequency : 0.0;
}

void Mixer::SetPosition(SourceId source, double seconds) {
    std::lock_guard lock(mutex_);
    if (Voice* v = FindOwn(source)) {
        const double frames = static_cast<double>(v->clip->frames());
        v->position = std::clamp(seconds * kFrequency, 0.0, std::max(frames - 1, 0.0));
    }
}

std::shared_ptr<const AudioClip> Mixer::PlayingClip(SourceId source) const {
    std::lock_guard lock(mutex_);
    const Voice* v = FindOwn(source);
    return v ? v->clip : nullptr;
}

int Mixer::ActiveVoices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip; }));
}

void Mixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = Clamp01(volume);
}

float Mixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

void Mixer::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool Mixer::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void Mixer::Render(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
    std::lock_guard lock(mutex_);
    if (paused_) return;
    for (auto& v : voices_)
        if (v.clip && !v.held) MixVoice(v, out, frames);
}

void Mixer::Skip(int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    if (paused_) return;
    for (auto& v : voices_)
        if (v.clip && !v.held) SkipVoice(v, frames);
}

const MixParams& Mixer::ParamsOf(const Voice& v) const {
    static const MixParams kDefaults;
    auto found = params_.find(v.source);
    return found != params_.end() ? found->second : kDefaults;
}

void Mixer::MixVoice(Voice& v, float* out, int frames) {
    const MixParams& p = ParamsOf(v);
    const AudioClip& clip = *v.clip;
    if (clip.streamed()) {
        if (!v.stream) {
            v = Voice{};  // its file could not be opened: nothing to play
            return;
        }
        ClipStream* stream = v.stream.get();
        MixFrames(v, p, out, frames, [stream](std::size_t i) { return stream->Frame(i); });
    } else {
        const std::int16_t* s = clip.samples().data();
        const auto channels = static_cast<std::size_t>(clip.channels());
        MixFrames(v, p, out, frames, [s, channels](std::size_t i) { return s + i * channels; });
    }
}

// `frameAt(i)` gives the samples of frame i; a stream's may be gone after the next call.
template <class FrameAt>
void Mixer::MixFrames(Voice& v, const MixParams& p, float* out, int frames, FrameAt frameAt) {
    const AudioClip& clip = *v.clip;
    const std::size_t count = clip.frames();
    const bool stereo = clip.channels() == 2;
    const bool loop = v.own && p.loop;
    const double step = std::clamp(static_cast<double>(p.pitch), static_cast<double>(kMinPitch),
                                   static_cast<double>(kMaxPitch));
    if (count == 0) {
        v = Voice{};
        return;
    }
    const float target = TargetGain(v, p);
    const float start = v.gain;
    const int ramp = std::min(frames, kRampFrames);
    const double end = static_cast<double>(count);
    for (int f = 0; f < frames; ++f) {
        const float g = f < ramp
                            ? start + (target - start) * static_cast<float>(f + 1) / static_cast<float>(ramp)
                            : target;
        // Linear interpolation between the frame under the read position and the next one; the
        // next of the last frame is the first when looping, else the last again.
        const auto i = static_cast<std::size_t>(v.position);
        const float frac = static_cast<float>(v.position - static_cast<double>(i));
        const std::size_t j = i + 1 < count ? i + 1 : (loop ? 0 : i);
        float left, right;
        const std::int16_t* a = frameAt(i);
        if (stereo) {
            const float l0 = a[0], r0 = a[1];
            const std::int16_t* b = frameAt(j);
            const float l1 = b[0], r1 = b[1];
            left = l0 + (l1 - l0) * frac;
            right = r0 + (r1 - r0) * frac;
        } else {
            const float a0 = a[0];
            const float b0 = frameAt(j)[0];
            left = right = a0 + (b0 - a0) * frac;
        }
        out[2 * f] += left * kSampleScale * g;
        out[2 * f + 1] += right * kSampleScale * g;
        v.position += step;
        if (!WrapAtEnd(v.position, end, loop)) {
            v = Voice{};
            return;
        }
    }
    v.gain = target;
}

// The read position takes the same steps as in MixVoice, one addition per frame, so it rounds the
// same way and a later mix starts on the very sample it would have reached.
void Mixer::SkipVoice(Voice& v, int frames) {
    const MixParams& p = ParamsOf(v);
    const std::size_t count = v.clip->frames();
    if (count == 0) {
        v = Voice{};
        return;
    }
    const bool loop = v.own && p.loop;
    const double step = std::clamp(static_cast<double>(p.pitch), static_cast<double>(kMinPitch),
                                   static_cast<double>(kMaxPitch));
    const double end = static_cast<double>(count);
    if (step == 1.0 && v.position == std::floor(v.position)) {
        // Whole frames at the clip's own rate: sums of whole numbers are exact, so one addition
        // lands where the single steps would, and a loop wraps to the same frame.
        v.position += frames;
        if (!WrapAtEnd(v.position, end, loop)) {
            v = Voice{};
            return;
        }
    } else {
        for (int f = 0; f < frames; ++f) {
            v.position += step;
            if (!WrapAtEnd(v.position, end, loop)) {
                v = Voice{};
                return;
            }
        }
    }
    // A mixed block ends with the voice at its target gain; so does a skipped one.
    v.gain = TargetGain(v, p);
}

}  // namespace engine
