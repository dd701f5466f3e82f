// The checker's measure of a level played by hand (see hand_trials.h for the model).
//
// One process starts the level and plays its tutorial taps up to the start of the run; every try
// is a forked copy of it, so a try costs only the run itself. A first copy plays the needed run
// as it is and notes, for each touch, where the character was and how fast it went, and how long
// that spot had been on screen: the cues the tries aim at.
#include "app/hand_trials.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <random>

#include "app/fd_io.h"
#include "app/run.h"
#include "app/scripted_input.h"
#include "engine/core/log.h"
#include "engine/core/run_report.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/state/game_manager.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Kind = ScriptedInput::Event::Kind;

// Where the touches land (clear of the HUD) and the first-start tutorial's arrow, as the checker's.
constexpr float kTouchX = 850, kTouchY = 480;
constexpr float kTutorialX = 1150, kTutorialY = 810;
constexpr long long kTutorialTaps[] = {2, 4, 6};
// A try by hand that makes no progress for 4 s is stuck (its touches were meant for a run that
// did not rebound); a tapper keeps on tapping at a crate for as long as a headless run waits (10 s).
constexpr long long kStuckFrames = 240;
constexpr long long kTapperStuckFrames = 600;
constexpr long long kMaxFrames = 5 * 60 * 60;
constexpr double kFrameMs = 1000.0 / 60.0;
// The random tapper: a tap every 30 to 90 frames (0.5 to 1.5 s), held 3 to 9 frames.
constexpr int kTapGapLo = 30, kTapGapHi = 90, kTapHoldLo = 3, kTapHoldHi = 9;
// Haste adds at most this share of the spread (a spot seen, or a touch begun, at once).
constexpr double kHasteShare = 0.5;

ScriptedInput::Event Pointer(long long frame, bool down, float x = kTouchX, float y = kTouchY) {
    return ScriptedInput::PointerAt(frame, down, x, y);
}

float CharacterX() {
    auto* c = game::CharacterControllerScript::Find();
    return c && c->currentCharacter ? c->currentCharacter->transform().Position().x : 0;
}

// Where and how the needed run made a touch.
struct Cue {
    float x = 0;            // the character's x when the touch was pressed
    float vx = 0;           // its speed to the right there
    float seen = 0;         // seconds the spot had been on screen
    std::int32_t wait = 0;  // frames from the character first reaching x to the press (a rebound)
};

// What one try made of the level.
struct TryResult {
    std::int32_t id = -1;
    std::int8_t finished = 0, stars = 0, pots = 0;
    std::int32_t failTouch = -1;
    float distance = 0;
    char how[48] = {};
};

// The header the level's process sends before its tries' results.
struct Header {
    char error[200] = {};
    std::int32_t count = 0;
};

std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

std::uint64_t SeedOf(std::uint32_t seed, const std::string& level, int spread, int index) {
    std::uint64_t h = Mix(seed);
    for (char ch : level) h = Mix(h ^ static_cast<unsigned char>(ch));
    h = Mix(h ^ static_cast<std::uint64_t>(spread + 1));
    return Mix(h ^ static_cast<std::uint64_t>(index));
}

// One frame of a try; false once its run has ended (the result says how).
bool Step(Run* run, TryResult& r, float& best, long long& progress, int referenceScore,
          long long stuckFrames = kStuckFrames) {
    bool going = run->Frame();
    long long frame = run->frames();
    const nlohmann::json& level = LevelSection();
    std::string outcome = level.value("outcome", std::string("running"));
    r.distance = level.value("distance", 0.0f);
    if (outcome == "finished") {
        auto results = level.find("results");
        if (results != level.end() && results->contains("score")) {
            r.finished = 1;
            r.stars = static_cast<std::int8_t>(
                game::CharacterControllerScript::StarsFor(results->value("score", 0), referenceScore));
            // The results keep the run at once, which clears the game-wide honey-pot flags: the
            // pots found are the ones the results report.
            const int flags = int(game::GameManager::yellowHoneyPotFoundInLevel) +
                              int(game::GameManager::blueHoneyPotFoundInLevel) +
                              int(game::GameManager::redHoneyPotFoundInLevel);
            r.pots = static_cast<std::int8_t>(results->value("potsFound", flags));
            return false;
        }
        if (!going) {
            std::snprintf(r.how, sizeof r.how, "no results");
            return false;
        }
        return true;
    }
    const char* how = nullptr;
    if (outcome == "border")
        how = "fell or ran out of the level";
    else if (outcome == "killed")
        how = "killed by a monster";
    else if (outcome != "running" || !going)
        how = "the run ended";
    if (!how && r.distance > best + 0.05f) {
        best = r.distance;
        progress = frame;
    }
    if (!how && frame - progress > stuckFrames) how = "stuck";
    if (!how && frame > kMaxFrames) how = "out of time";
    if (how) {
        std::snprintf(r.how, sizeof r.how, "%s", how);
        return false;
    }
    return true;
}

// The needed run played as it is, noting each touch's cue.
std::vector<Cue> CuesOf(Run* run, const std::vector<Touch>& touches) {
    std::vector<Cue> cues(touches.size());
    ScriptedInput& script = run->services().script();
    for (const Touch& t : touches) {
        script.Append(Pointer(t.press, true));
        script.Append(Pointer(t.release, false));
    }
    std::vector<std::pair<long long, float>> furthest;  // frame, the furthest x up to it
    float maxX = -std::numeric_limits<float>::infinity();
    // Each frame, the right edge of the view: when the spot at x came into it.
    std::vector<std::pair<long long, float>> viewEdge;
    size_t k = 0;
    while (k < touches.size()) {
        long long t = run->frames();
        float x = CharacterX();
        maxX = std::max(maxX, x);
        furthest.push_back({t, maxX});
        float edge = x;
        if (auto* cam = engine::Camera::main()) {
            engine::Rect view = cam->ViewBounds();
            edge = view.x + view.w;
        }
        viewEdge.push_back({t, edge});
        while (k < touches.size() && touches[k].press <= t) {
            Cue& c = cues[k];
            c.x = x;
            auto* ch = Character(game::CharacterControllerScript::Find());
            c.vx = ch && ch->rb ? std::max(0.5f, ch->rb->Velocity().x) : 1.0f;
            long long first = t;
            for (const auto& [f, m] : furthest)
                if (m >= x) {
                    first = f;
                    break;
                }
            c.wait = static_cast<std::int32_t>(t - first);
            long long inView = t;
            for (const auto& [f, e] : viewEdge)
                if (e >= x) {
                    inView = f;
                    break;
                }
            c.seen = static_cast<float>(t - inView) / 60.0f;
            ++k;
        }
        if (!run->Frame()) break;
    }
    return cues;
}

// A try of the needed run by hand with the model at `spreadMs`.
TryResult PlayByHand(Run* run, const std::vector<Touch>& touches, const std::vector<Cue>& cues,
                     float baseSpeed, const HandModel& m, double spreadMs, std::uint64_t seed,
                     int referenceScore) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> longer(m.holdLongerLo, m.holdLongerHi);
    size_t n = touches.size();
    std::vector<double> error(n), hold(n);
    for (size_t i = 0; i < n; ++i) {
        error[i] = normal(rng);
        hold[i] = 1 + longer(rng);
    }
    // The spread of each touch, in frames.
    std::vector<double> sigma(n);
    for (size_t i = 0; i < n; ++i) {
        double s = spreadMs / kFrameMs;
        if (!m.byClock) {
            s *= std::sqrt(std::max(1.0, static_cast<double>(cues[i].vx) / std::max(0.5f, baseSpeed)));
            double calm = cues[i].seen;
            if (i > 0)
                calm = std::min(calm, static_cast<double>(touches[i].press - touches[i - 1].release) / 60.0);
            if (m.calmSeconds > 0) s *= 1 + kHasteShare * std::max(0.0, 1 - calm / m.calmSeconds);
        }
        sigma[i] = s;
    }
    TryResult r;
    ScriptedInput& script = run->services().script();
    size_t k = 0;
    bool holding = false;
    long long releaseAt = -1, lastRelease = -1, reachedAt = -1;
    float maxX = -std::numeric_limits<float>::infinity();
    float best = 0;
    long long progress = run->frames();
    for (;;) {
        long long t = run->frames();
        float x = CharacterX();
        maxX = std::max(maxX, x);
        if (holding && t >= releaseAt) {
            script.Append(Pointer(t, false));
            holding = false;
            lastRelease = t;
        }
        if (!holding && k < n && t > lastRelease) {
            bool press = false;
            if (m.byClock) {
                press = t >= touches[k].press + std::lround(error[k] * sigma[k]);
            } else {
                float target = cues[k].x + static_cast<float>(error[k] * sigma[k] / 60.0) * cues[k].vx;
                if (reachedAt < 0 && maxX >= target) reachedAt = t;
                press = reachedAt >= 0 && t - reachedAt >= cues[k].wait;
            }
            if (press) {
                script.Append(Pointer(t, true));
                holding = true;
                long long held = touches[k].release - touches[k].press;
                releaseAt = t + std::max(1L, std::lround(static_cast<double>(held) * hold[k]));
                reachedAt = -1;
                ++k;
            }
        }
        if (!Step(run, r, best, progress, referenceScore)) break;
    }
    if (!r.finished) {
        // Waiting for a touch the needed run had already made here: that touch came too late.
        // Otherwise the last touch made is the one that failed.
        if (k < n && !holding && maxX >= cues[k].x)
            r.failTouch = static_cast<std::int32_t>(k);
        else
            r.failTouch = static_cast<std::int32_t>(k > 0 ? k - 1 : 0);
    }
    return r;
}

// A try by a player who taps at random.
TryResult PlayTapping(Run* run, std::uint64_t seed, int referenceScore) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> gap(kTapGapLo, kTapGapHi), held(kTapHoldLo, kTapHoldHi);
    ScriptedInput& script = run->services().script();
    long long next = run->frames() + gap(rng);
    TryResult r;
    float best = 0;
    long long progress = run->frames();
    for (;;) {
        long long t = run->frames();
        if (t == next) {
            int h = held(rng);
            script.Append(Pointer(t, true));
            script.Append(Pointer(t + h, false));
            next = t + std::max(h + 1, gap(rng));
        }
        if (!Step(run, r, best, progress, referenceScore, kTapperStuckFrames)) break;
    }
    return r;
}

// The level's process: starts the level, finds the cues, forks the tries; sends the header and
// every try's result down `out`. Never returns.
[[noreturn]] void MeasureInChild(const Options& ro, const LevelVerdict& v, const HandSettings& s, int out) {
    Header header;
    auto fail = [&](const char* why) {
        std::snprintf(header.error, sizeof header.error, "%s", why);
        WriteAll(out, &header, sizeof header);
        _exit(1);
    };
    engine::Log::SetQuiet(true);
    Run* run = new Run(ro);  // lives until the process ends
    if (run->Start() != 0) fail("the level does not start");
    ScriptedInput& script = run->services().script();
    for (long long f : kTutorialTaps) {
        script.Append(Pointer(f, true, kTutorialX, kTutorialY));
        script.Append(Pointer(f + 1, false, kTutorialX, kTutorialY));
    }
    auto began = [] {
        auto* c = game::CharacterControllerScript::Find();
        auto* ch = Character(c);
        return ch && ch->gameStart && !c->stopGame;
    };
    for (int i = 0; i < 600 && !began(); ++i)
        if (!run->Frame()) fail("the level ended before its run began");
    if (!began()) fail("the run never began");
    const std::vector<Touch>& touches = v.needed.touches;
    if (!touches.empty() && touches.front().press < run->frames())
        fail("the needed run starts before the level");
    auto* ch = Character(game::CharacterControllerScript::Find());
    float baseSpeed = ch ? std::fabs(ch->speed) : 1.0f;

    // The cues, from a copy that plays the needed run as it is.
    std::vector<Cue> cues(touches.size());
    {
        int fds[2];
        if (pipe(fds) != 0) fail("no pipe");
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::vector<Cue> found = CuesOf(run, touches);
            WriteAll(fds[1], found.data(), found.size() * sizeof(Cue));
            _exit(0);
        }
        close(fds[1]);
        bool got = pid > 0 && ReadAll(fds[0], cues.data(), cues.size() * sizeof(Cue));
        close(fds[0]);
        if (pid > 0)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        if (!got) fail("the needed run could not be played for its cues");
    }

    // Every try: (spread index, try), the random tapper's with the spread index -1.
    std::vector<std::pair<int, int>> jobs;
    for (size_t si = 0; si < s.spreadsMs.size(); ++si)
        for (int i = 0; i < s.tries; ++i) jobs.push_back({static_cast<int>(si), i});
    for (int i = 0; i < s.tries; ++i) jobs.push_back({-1, i});
    header.count = static_cast<std::int32_t>(jobs.size());
    WriteAll(out, &header, sizeof header);

    int results[2];
    if (pipe(results) != 0) _exit(1);
    int referenceScore = v.referenceScore;
    int running = 0;
    size_t sent = 0;
    auto collect = [&] {
        TryResult r;
        if (!ReadAll(results[0], &r, sizeof r)) _exit(1);
        WriteAll(out, &r, sizeof r);
        while (waitpid(-1, nullptr, 0) < 0 && errno == EINTR) {
        }
        --running;
        ++sent;
    };
    for (size_t j = 0; j < jobs.size(); ++j) {
        if (running >= std::max(1, s.jobs)) collect();
        pid_t pid = fork();
        if (pid == 0) {
            close(results[0]);
            auto [si, i] = jobs[j];
            TryResult r = si < 0 ? PlayTapping(run, SeedOf(s.seed, v.level, -1, i), referenceScore)
                                 : PlayByHand(run, touches, cues, baseSpeed, s.model,
                                              s.spreadsMs[static_cast<size_t>(si)],
                                              SeedOf(s.seed, v.level, si, i), referenceScore);
            r.id = static_cast<std::int32_t>(j);
            WriteAll(results[1], &r, sizeof r);  // one write under the pipe's atomic size
            _exit(0);
        }
        if (pid < 0) _exit(1);
        ++running;
    }
    while (running > 0) collect();
    _exit(sent == jobs.size() ? 0 : 1);
}

}  // namespace

HandMeasure MeasureByHand(const Options& o, const LevelVerdict& v, const HandSettings& s,
                          const std::string& workDir) {
    HandMeasure m;
    if (!v.needed.found) {
        m.error = "no needed run";
        return m;
    }
    std::string dataDir = (fs::path(workDir) / (v.level + "-by-hand")).string();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    Options ro;
    ro.headless = true;
    ro.level = v.level;
    ro.dataDir = dataDir;
    ro.contentDir = o.contentDir;
    ro.seed = s.seed;
    ro.network = "none";
    ro.prefsInMemory = true;

    int fds[2];
    if (pipe(fds) != 0) {
        m.error = "no pipe";
        return m;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        MeasureInChild(ro, v, s, fds[1]);
    }
    close(fds[1]);
    Header header;
    std::vector<TryResult> tries;
    if (pid < 0 || !ReadAll(fds[0], &header, sizeof header)) {
        m.error = "the measure's process failed";
    } else if (header.error[0]) {
        m.error = header.error;
    } else {
        tries.resize(static_cast<size_t>(header.count));
        for (auto& r : tries) {
            TryResult got;
            if (!ReadAll(fds[0], &got, sizeof got) || got.id < 0 || got.id >= header.count) {
                m.error = "a try's process failed";
                break;
            }
            tries[static_cast<size_t>(got.id)] = got;
            (void)r;
        }
    }
    close(fds[0]);
    if (pid > 0)
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    if (!m.error.empty()) return m;

    // The tries come in the order they were made: each spread's, then the tapper's.
    size_t at = 0;
    std::map<int, int> failsAt;
    std::map<int, std::map<std::string, int>> howAt;
    std::map<int, std::vector<float>> whereAt;
    int potsPlaced = v.potsPlaced;
    for (double spread : s.spreadsMs) {
        HandTries h;
        h.spreadMs = spread;
        for (int i = 0; i < s.tries; ++i, ++at) {
            const TryResult& r = tries[at];
            ++h.tries;
            if (!r.finished) {
                ++m.failures;
                ++failsAt[r.failTouch];
                ++howAt[r.failTouch][r.how];
                whereAt[r.failTouch].push_back(r.distance);
                continue;
            }
            ++h.finished;
            if (r.stars == 3) ++h.threeStars;
            if (r.pots >= potsPlaced) ++h.allPots;
        }
        m.spreads.push_back(h);
    }
    std::vector<float> tapDistances;
    std::map<std::string, int> tapHows;
    for (int i = 0; i < s.tries; ++i, ++at) {
        ++m.tapTries;
        if (tries[at].finished)
            ++m.tapFinished;
        else
            ++tapHows[tries[at].how];
        tapDistances.push_back(tries[at].distance);
    }
    for (const auto& [how, count] : tapHows)
        if (count > m.tapHowCount) {
            m.tapHow = how;
            m.tapHowCount = count;
        }
    if (!tapDistances.empty()) {
        std::sort(tapDistances.begin(), tapDistances.end());
        m.tapFurthest = tapDistances[tapDistances.size() / 2];
    }
    for (auto [touch, count] : failsAt)
        if (count > m.failCount) {
            m.failTouch = touch;
            m.failCount = count;
        }
    if (m.failTouch >= 0 && static_cast<size_t>(m.failTouch) < v.needed.touches.size()) {
        m.failFrame = v.needed.touches[static_cast<size_t>(m.failTouch)].press;
        int most = 0;
        for (const auto& [how, count] : howAt[m.failTouch])
            if (count > most) {
                most = count;
                m.failHow = how;
            }
    }
    if (m.failTouch >= 0) {
        std::vector<float>& where = whereAt[m.failTouch];
        std::sort(where.begin(), where.end());
        m.failAt = where[where.size() / 2];
    }
    return m;
}

std::string HandLine(const std::string& level, const HandMeasure& m) {
    std::string line = level + " by hand: ";
    if (!m.error.empty()) return line + "not measured (" + m.error + ")";
    auto pct = [](int part, int whole) { return whole > 0 ? (100 * part + whole / 2) / whole : 0; };
    char buf[256];
    int tries = 0;
    for (size_t i = 0; i < m.spreads.size(); ++i) {
        const HandTries& h = m.spreads[i];
        tries = h.tries;
        std::snprintf(buf, sizeof buf, "%s%.0f ms: finished %d%% (3 stars %d%%, every pot %d%%)",
                      i ? "; " : "", h.spreadMs, pct(h.finished, h.tries), pct(h.threeStars, h.tries),
                      pct(h.allPots, h.tries));
        line += buf;
    }
    std::snprintf(buf, sizeof buf, "; of %d tries each", tries);
    line += buf;
    if (m.failTouch >= 0) {
        std::snprintf(buf, sizeof buf,
                      "; fails most at touch %d (frame %lld; %s, %.0f units in): %d of %d failures",
                      m.failTouch + 1, m.failFrame, m.failHow.c_str(), m.failAt, m.failCount, m.failures);
        line += buf;
    } else {
        line += "; no try failed";
    }
    std::snprintf(buf, sizeof buf, "; random taps: finished %d of %d (median run %.0f units", m.tapFinished,
                  m.tapTries, m.tapFurthest);
    line += buf;
    if (m.tapHowCount > 0) {
        std::snprintf(buf, sizeof buf, "; %d %s", m.tapHowCount, m.tapHow.c_str());
        line += buf;
    }
    line += ")";
    return line;
}

}  // namespace app
