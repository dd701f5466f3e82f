// The level checker: plays levels headless on the game's own code and searches over touches.
//
// A headless run is deterministic (fixed frame clock, seeded random source), so the state of a
// whole process is a snapshot of the game. The search forks the process at decision points
// (copy-on-write) and keeps a beam of the most promising ones: every `step` frames each kept
// point goes on as it is, or presses (a held touch), or taps; a held touch goes on or lets go.
// Points are compared at the same frame by score, honey pots and distance, with one or two per
// kind of state (held, on the ground, rising or falling, height) so that the beam keeps ways that
// score less now but survive. Each point is a process waiting on a pipe for its orders; the
// coordinator (this process, which never plays) collects what the points report over one socket.
#include "app/level_check.h"

#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <tuple>

#include "app/fd_io.h"
#include "app/hand_trials.h"
#include "app/recording.h"
#include "app/run.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/run_report.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/level/tutorial_panel.h"
#include "game/register_game.h"
#include "game/state/game_manager.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Kind = ScriptedInput::Event::Kind;
using steady = std::chrono::steady_clock;

// Where the checker touches: the middle of the 1700 x 960 window, clear of the HUD.
constexpr float kTouchX = 850, kTouchY = 480;
// The tutorial of a first start: its arrow button, pressed three times (as a player would).
constexpr float kTutorialX = 1150, kTutorialY = 810;
constexpr long long kTutorialTaps[] = {2, 4, 6};
// Without progress for this long a run counts as stuck.
constexpr long long kStuckFrames = 240;
// A run longer than this (five minutes of game time) ends.
constexpr long long kMaxFrames = 5 * 60 * 60;
// A frame for each frame of a run, for the best run's states.
constexpr long long kBaselineFrames = kMaxFrames + 2000;
// Frames after a changed touch over which a state must match the best run's to count as joined.
constexpr int kJoinFrames = 30;
// The most touches whose windows are measured at once (one watcher process each).
constexpr size_t kMaxTouches = 256;
// A search process that says nothing for this long has failed.
constexpr int kSilenceMs = 120000;
// How far ahead (world units) a honey pot draws the search.
constexpr float kPotHorizon = 12.0f;
// A honey pot this far (world units) behind the character can no longer be taken.
constexpr float kPotPassed = 6.0f;
// The most times a run's touches are moved to the middle of their windows and measured again.
constexpr int kCentreRounds = 3;
// A needed run whose narrowest window is below this many frames has its later touches tried
// shifted together.
constexpr int kChanceWindow = 3;

enum Action : std::int8_t { kContinue, kPress, kTap, kRelease };
enum Outcome : std::int8_t { kRunning, kComplete, kDead, kError };

// What a decision point (or a finished run) reports to the coordinator.
struct Report {
    std::int32_t id = -1;
    std::int32_t frame = 0;
    std::int8_t outcome = kRunning;
    std::int8_t canJump = 0, held = 0, grounded = 0;
    std::int32_t score = 0, coins = 0, pots = 0;
    float y = 0, vy = 0, distance = 0;
    float potGap = 0;  // from the character to the nearest honey pot not taken ahead of it
    std::uint64_t signature = 0;
    std::int32_t finishFrame = -1;  // the frame the finish strip was crossed
    std::int64_t cpuMicros = 0;     // processor time the point took, from its orders to this report
    std::int32_t finalScore = 0, starsAwarded = 0, potsFound = 0;
    // Facts about the level, from the first point.
    std::int32_t referenceScore = 0, potsPlaced = 0, jumpFrames = 0, firstFrame = 0;
    float length = 0;
    char mapHash[17] = {};
    char why[240] = {};
};

struct Kid {
    std::int32_t id = -1;
    std::int8_t action = kContinue;
};

// The coordinator's order to a waiting point: end, or go on as each kid (the first in this
// process, the others in forked copies).
struct Command {
    std::int32_t kill = 0;
    std::int32_t count = 0;
    Kid kids[4];
};

// Memory every process of one level's check shares.
struct Shared {
    sem_t slots;  // processes simulating at once
    // The best run's state at each frame, without its score, and its score.
    std::uint64_t baseline[kBaselineFrames];
    std::int32_t baselineScore[kBaselineFrames];
    std::int32_t baselineFrames;
    std::int32_t referenceScore;
    TouchWindow windows[kMaxTouches];
    // The touches a run keeps once those it does without are dropped.
    std::int32_t keptCount;
    Touch kept[kMaxTouches];
};

void SetWhy(Report& r, const std::string& why) {
    std::snprintf(r.why, sizeof r.why, "%s", why.c_str());
}

// Holds one of the simulation slots while it lives.
class Slot {
  public:
    explicit Slot(Shared* s) : s_(s) {
        while (sem_wait(&s_->slots) != 0 && errno == EINTR) {
        }
    }
    ~Slot() { sem_post(&s_->slots); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

  private:
    Shared* s_;
};

bool SendReport(int hub, const Report& r, int fd) {
    iovec io{const_cast<Report*>(&r), sizeof r};
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    if (fd >= 0) {
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&m);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    }
    for (;;) {
        if (sendmsg(hub, &m, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof r)) return true;
        if (errno != EINTR) return false;
    }
}

// One report and the pipe that reaches its sender (-1 when it sent none); false on silence.
bool ReceiveReport(int hub, Report& r, int& fd) {
    fd = -1;
    pollfd p{hub, POLLIN, 0};
    for (;;) {
        int n = poll(&p, 1, kSilenceMs);
        if (n > 0) break;
        if (n == 0 || errno != EINTR) return false;
    }
    iovec io{&r, sizeof r};
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    ssize_t got;
    do got = recvmsg(hub, &m, 0);
    while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof r)) return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
            std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
    return true;
}

ScriptedInput::Event Pointer(long long frame, bool down, float x = kTouchX, float y = kTouchY) {
    return ScriptedInput::PointerAt(frame, down, x, y);
}

// The tutorial taps, then the touches.
std::vector<ScriptedInput::Event> EventsOf(const std::vector<Touch>& touches) {
    std::vector<ScriptedInput::Event> out;
    for (long long f : kTutorialTaps) {
        out.push_back(Pointer(f, true, kTutorialX, kTutorialY));
        out.push_back(Pointer(f + 1, false, kTutorialX, kTutorialY));
    }
    for (const Touch& t : touches) {
        out.push_back(Pointer(t.press, true));
        out.push_back(Pointer(t.release, false));
    }
    return out;
}

// ---- The game as the search sees it ----

int PotsFound() {
    return int(game::GameManager::yellowHoneyPotFoundInLevel) +
           int(game::GameManager::blueHoneyPotFoundInLevel) + int(game::GameManager::redHoneyPotFoundInLevel);
}

// The honey pots placed in the active map; `colours` counts their distinct colours.
std::vector<engine::Ref<engine::GameObject>> PotsIn(game::CharacterControllerScript* c, int& colourCount) {
    std::vector<engine::Ref<engine::GameObject>> pots;
    colourCount = 0;
    if (!c || !c->levelMapObject) return pots;
    std::set<std::string> colours;
    std::vector<engine::Transform*> stack{&c->levelMapObject->transform()};
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        if (auto* r = t->gameObject().GetComponent<engine::SpriteRenderer>(); r && r->sprite) {
            const std::string& s = r->sprite->name;
            if (s == "yellowHoneyPot" || s == "blueHoneyPot" || s == "redHoneyPot") {
                colours.insert(s);
                pots.push_back(t->gameObject().SelfRef());
            }
        }
        for (auto* child : t->Children()) stack.push_back(child);
    }
    colourCount = static_cast<int>(colours.size());
    return pots;
}

struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void Add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    }
    void Add(float v, float unit) {
        Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(v / unit))));
    }
};

// The state that decides what happens next, as one number: runs in the same state at the same
// frame go on the same way.
std::uint64_t Signature(game::CharacterControllerScript* c, bool held, bool withScore = true) {
    Hash h;
    auto* ch = Character(c);
    if (!c || !ch) return 0;
    engine::Vec3 p = c->currentCharacter->transform().Position();
    engine::Vec2 v = ch->rb ? ch->rb->Velocity() : engine::Vec2{};
    h.Add(p.x, 1e-4f);
    h.Add(p.y, 1e-4f);
    h.Add(v.x, 1e-3f);
    h.Add(v.y, 1e-3f);
    h.Add(ch->speed, 1e-3f);
    h.Add(ch->jumpTimeCount, 1e-4f);
    h.Add(ch->powerTime, 1e-4f);
    h.Add(ch->speedTime, 1e-4f);
    if (withScore)
        h.Add(static_cast<std::uint64_t>(ch->score) << 20 | static_cast<std::uint64_t>(ch->coinsCollected));
    std::uint64_t flags = 0;
    for (bool b : {held, ch->isGrounded, ch->hitEnemy, ch->jump, ch->isJumping, ch->jumped, ch->isPoweredUp,
                   ch->hasSpeedBoost, ch->magneticPowerActive, ch->bigPowerOn, ch->luckyBlastOn, ch->inCannon,
                   ch->stopJump, ch->hasFireBallPowerUp, ch->gotSpeedBoost, ch->gameStart, ch->jumpReleased,
                   c->stopGame})
        flags = flags << 1 | (b ? 1 : 0);
    h.Add(flags);
    h.Add(static_cast<std::uint64_t>(c->currentCharacter->layer));
    h.Add(static_cast<std::uint64_t>(PotsFound()));
    return h.h;
}

// A run being played in this process.
struct Play {
    Run* run = nullptr;
    Shared* shared = nullptr;
    int hub = -1;
    int step = 2;
    bool held = false;
    long long pressFrame = 0;
    float bestDistance = 0;
    long long progressFrame = 0;
    long long finishFrame = -1;
    Outcome outcome = kRunning;
    std::string why;
    int finalScore = 0, starsAwarded = 0, potsFound = 0;
    std::vector<engine::Ref<engine::GameObject>> pots;  // the map's honey pots
};

// One frame; false once the run has ended (finished and scored, dead or stuck).
bool Tick(Play& p) {
    if (p.outcome != kRunning) return false;
    bool going = p.run->Frame();
    long long frame = p.run->frames();
    const nlohmann::json& level = LevelSection();
    std::string outcome = level.value("outcome", std::string("running"));
    auto* c = game::CharacterControllerScript::Find();
    if (outcome == "finished") {
        if (p.finishFrame < 0) p.finishFrame = frame;
        auto results = level.find("results");
        if (results != level.end() && results->contains("score")) {
            p.outcome = kComplete;
            p.finalScore = results->value("score", 0);
            p.starsAwarded =
                game::CharacterControllerScript::StarsFor(p.finalScore, results->value("referenceScore", 0));
            // The results keep the run at once, which clears the game-wide honey-pot flags: the
            // pots found are the ones the results report.
            p.potsFound = results->value("potsFound", PotsFound());
            return false;
        }
        if (!going || frame - p.finishFrame > 1200) {
            p.outcome = kDead;
            p.why = "finished but the results never came";
            return false;
        }
        return true;
    }
    if (outcome != "running") {
        p.outcome = kDead;
        p.why = outcome == "border"   ? "fell or ran out of the level"
                : outcome == "killed" ? "killed by a monster"
                                      : outcome;
        return false;
    }
    if (!going || !c) {
        p.outcome = kDead;
        p.why = p.run->engine().FatalError().empty() ? "the run ended" : p.run->engine().FatalError();
        return false;
    }
    float distance = level.value("distance", 0.0f);
    if (distance > p.bestDistance + 0.05f) {
        p.bestDistance = distance;
        p.progressFrame = frame;
    }
    if (frame - p.progressFrame > kStuckFrames) {
        p.outcome = kDead;
        p.why = "stuck";
        return false;
    }
    if (frame > kMaxFrames) {
        p.outcome = kDead;
        p.why = "out of time";
        return false;
    }
    return true;
}

Report Read(Play& p) {
    Report r;
    r.frame = static_cast<std::int32_t>(p.run->frames());
    r.outcome = p.outcome;
    r.finishFrame = static_cast<std::int32_t>(p.finishFrame);
    SetWhy(r, p.why);
    const nlohmann::json& level = LevelSection();
    r.score = level.value("score", 0);
    r.coins = level.value("coins", 0);
    r.distance = level.value("distance", 0.0f);
    r.pots = p.outcome == kComplete ? p.potsFound : PotsFound();
    r.held = p.held;
    r.finalScore = p.finalScore;
    r.starsAwarded = p.starsAwarded;
    r.potsFound = p.potsFound;
    auto* c = game::CharacterControllerScript::Find();
    if (auto* ch = Character(c)) {
        r.y = c->currentCharacter->transform().Position().y;
        r.vy = ch->rb ? ch->rb->Velocity().y : 0;
        r.grounded = ch->isGrounded;
        bool mayJump = ch->isGrounded || ch->hitEnemy || ch->gotSpeedBoost;
        r.canJump = ch->gameStart && !ch->stopJump && !c->stopGame && !ch->inCannon && !ch->jump && mayJump;
        r.signature = Signature(c, p.held);
        // Honey pots sit where a plain run does not go: the search is drawn towards the next one.
        engine::Vec3 at = c->currentCharacter->transform().Position();
        r.potGap = kPotHorizon;
        for (const auto& pot : p.pots) {
            if (!pot || pot->IsDestroying() || !pot->activeInHierarchy()) continue;
            engine::Vec3 q = pot->transform().Position();
            if (q.x < at.x - 0.5f || q.x > at.x + kPotHorizon) continue;
            r.potGap = std::min(r.potGap, std::hypot(q.x - at.x, q.y - at.y));
        }
    }
    return r;
}

// Plays `kid`'s decision, then `step` frames.
Report Advance(Play& p, const Kid& kid) {
    Slot slot(p.shared);
    long long t = p.run->frames();
    ScriptedInput& script = p.run->services().script();
    switch (kid.action) {
        case kPress:
            script.Append(Pointer(t, true));
            p.held = true;
            p.pressFrame = t;
            break;
        case kTap:
            script.Append(Pointer(t, true));
            script.Append(Pointer(t + 1, false));
            break;
        case kRelease:
            script.Append(Pointer(t, false));
            p.held = false;
            break;
        default:
            break;
    }
    for (int i = 0; i < p.step; ++i)
        if (!Tick(p)) break;
    // A finished run plays on to its results.
    while (p.outcome == kRunning && p.finishFrame >= 0 && Tick(p)) {
    }
    Report r = Read(p);
    r.id = kid.id;
    return r;
}

std::int64_t CpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// A decision point: reports, waits for orders, forks for each branch. Never returns.
[[noreturn]] void Serve(Play& p, Report r) {
    for (;;) {
        if (r.outcome != kRunning) {
            SendReport(p.hub, r, -1);
            _exit(0);
        }
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            r.outcome = kError;
            SetWhy(r, "no pipe for a search process");
            SendReport(p.hub, r, -1);
            _exit(1);
        }
        bool sent = SendReport(p.hub, r, pipeFds[1]);
        close(pipeFds[1]);
        Command cmd;
        bool got = sent && ReadAll(pipeFds[0], &cmd, sizeof cmd);
        close(pipeFds[0]);
        if (!got || cmd.kill || cmd.count < 1 || cmd.count > 4) _exit(0);
        int chosen = 0;
        std::int64_t cpuStart = CpuMicros();
        for (int i = 1; i < cmd.count; ++i) {
            pid_t pid = fork();
            if (pid == 0) {
                chosen = i;
                cpuStart = CpuMicros();
                break;
            }
            if (pid < 0) {
                Report failed;
                failed.id = cmd.kids[i].id;
                failed.outcome = kError;
                SetWhy(failed, "cannot fork a search process");
                SendReport(p.hub, failed, -1);
            }
        }
        r = Advance(p, cmd.kids[chosen]);
        r.cpuMicros = CpuMicros() - cpuStart;
    }
}

// The run options of the checker's own runs of `level`.
Options RunOptions(const Options& o, const std::string& level, const std::string& dataDir,
                   std::uint32_t seed) {
    Options ro;
    ro.headless = true;
    ro.level = level;
    ro.dataDir = dataDir;
    ro.contentDir = o.contentDir;
    ro.seed = seed;
    ro.network = "none";  // no adverts load, none interrupt
    ro.prefsInMemory = true;
    return ro;
}

// Starts the level in this process and plays the tutorial taps up to the start of the run; the
// first report (or an error).
Report StartLevel(Play& p, const Options& ro) {
    Report r;
    engine::Log::SetQuiet(true);
    engine::Log::BeginCapture();
    p.run = new Run(ro);  // lives until the process ends
    auto fail = [&](const std::string& why) {
        r.outcome = kError;
        std::string text = why;
        for (const std::string& line : engine::Log::Captured())
            if (line.find("rror") != std::string::npos) {
                text += ": " + line;
                break;
            }
        SetWhy(r, text);
        return r;
    };
    if (p.run->Start() != 0) return fail("the level does not start");
    ScriptedInput& script = p.run->services().script();
    for (const auto& e : EventsOf({})) script.Append(e);
    auto began = [] {
        auto* c = game::CharacterControllerScript::Find();
        auto* ch = Character(c);
        return ch && ch->gameStart && !c->stopGame;
    };
    for (int i = 0; i < 600 && !began(); ++i)
        if (!p.run->Frame()) return fail("the level ended before its run began");
    if (!began()) return fail("the run never began (is the tutorial still up?)");
    auto* c = game::CharacterControllerScript::Find();
    auto* ch = Character(c);
    engine::Log::EndCapture();
    p.progressFrame = p.run->frames();
    r = Read(p);
    r.id = 0;
    r.referenceScore = c->totalScore;
    p.pots = PotsIn(c, r.potsPlaced);
    r.jumpFrames = static_cast<std::int32_t>(std::ceil(ch->jumpTime * 60.0f)) + 1;
    r.firstFrame = static_cast<std::int32_t>(p.run->frames());
    r.length = c->finishPosition.x - c->startingPosition.x;
    std::snprintf(r.mapHash, sizeof r.mapHash, "%s", ActiveLevelMap().hash.c_str());
    return r;
}

// ---- The coordinator's side of the search ----

struct Node {
    std::int32_t parent = -1;
    std::int8_t action = kContinue;
    std::int32_t frame = 0;        // the frame the action was played at
    std::int32_t pressFrame = -1;  // while a touch is held: its press
};

struct Candidate {
    Report report;
    std::vector<Touch> touches;
};

std::vector<Touch> TouchesOf(const std::vector<Node>& tree, std::int32_t id, std::int32_t finishFrame) {
    std::vector<const Node*> path;
    for (std::int32_t i = id; i >= 0; i = tree[static_cast<size_t>(i)].parent)
        path.push_back(&tree[static_cast<size_t>(i)]);
    std::reverse(path.begin(), path.end());
    std::vector<Touch> out;
    bool open = false;
    for (const Node* n : path) {
        if (n->action == kPress) {
            out.push_back({n->frame, n->frame});
            open = true;
        } else if (n->action == kRelease && open) {
            out.back().release = n->frame;
            open = false;
        } else if (n->action == kTap) {
            out.push_back({n->frame, n->frame + 1});
        }
    }
    // A touch still held at the finish is let go where the run was stopped for the results.
    if (open) out.back().release = std::max<long long>(out.back().press + 1, finishFrame);
    return out;
}

struct SearchResult {
    std::string error;
    Report first;
    bool haveFirst = false;
    std::vector<Candidate> finished;
    float furthest = 0;
    std::string endedBy;
    long long nodes = 0;
    std::int64_t cpuMicros = 0;
};

// Ends every process of a search (they share the root's process group) and collects them: the
// checker is their reaper (see RunCheckLevels), so none is left behind as a zombie.
void KillGroup(pid_t root) {
    if (root <= 0) return;
    killpg(root, SIGKILL);
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
}

// Points whose parents ended come to this process; collect those that have ended.
void CollectEnded() {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Orphaned search processes come to this process rather than to the system's first process,
// which in a container may never collect them.
void BecomeReaper() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

SearchResult Search(const Options& ro, const SearchSettings& s, int beam, Shared* shared) {
    SearchResult out;
    int hub[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, hub) != 0) {
        out.error = "cannot make the search's socket";
        return out;
    }
    pid_t root = fork();
    if (root == 0) {
        setpgid(0, 0);
        close(hub[0]);
        signal(SIGCHLD, SIG_IGN);  // points end on their own; nobody waits for them
        Play p;
        p.shared = shared;
        p.hub = hub[1];
        p.step = s.step;
        Report first;
        {
            Slot slot(shared);
            first = StartLevel(p, ro);
        }
        Serve(p, first);
    }
    close(hub[1]);
    if (root < 0) {
        close(hub[0]);
        out.error = "cannot fork the search";
        return out;
    }
    setpgid(root, root);

    // BRAMBLE_CHECK_TRACE=1 follows the search round by round on standard error.
    const char* traceVar = std::getenv("BRAMBLE_CHECK_TRACE");
    bool trace = traceVar && *traceVar && *traceVar != '0';
    std::vector<Node> tree(1);
    std::vector<std::pair<Report, int>> bucket;
    int expected = 1;
    size_t keep = static_cast<size_t>(std::max(1, beam));
    for (;;) {
        // Collect every report of the round.
        bucket.clear();
        for (int got = 0; got < expected; ++got) {
            Report r;
            int fd = -1;
            if (!ReceiveReport(hub[0], r, fd)) {
                out.error = "a search process stopped answering";
                break;
            }
            ++out.nodes;
            out.cpuMicros += r.cpuMicros;
            if (r.id == 0 && !out.haveFirst) {
                out.first = r;
                out.haveFirst = true;
                tree[0].frame = r.frame;
            }
            if (r.outcome == kError) {
                if (out.error.empty()) out.error = r.why;
            } else if (r.outcome == kComplete) {
                out.finished.push_back({r, TouchesOf(tree, r.id, r.finishFrame)});
            } else if (r.outcome == kDead) {
                if (r.distance > out.furthest || out.endedBy.empty()) {
                    out.furthest = std::max(out.furthest, r.distance);
                    out.endedBy = r.why;
                }
            }
            if (fd >= 0) {
                if (r.outcome == kRunning)
                    bucket.push_back({r, fd});
                else
                    close(fd);
            }
        }
        CollectEnded();
        // Reports arrive in any order; the choice must not depend on it.
        std::sort(bucket.begin(), bucket.end(),
                  [](const auto& a, const auto& b) { return a.first.id < b.first.id; });
        if (trace && !bucket.empty()) {
            int best = 0;
            float far = 0;
            for (auto& [r, fd] : bucket) {
                best = std::max(best, r.score);
                far = std::max(far, r.distance);
            }
            std::fprintf(stderr,
                         "frame %d-%d: %zu points (of %d asked), best score %d, furthest %.1f, %zu finished, "
                         "%lld reports\n",
                         bucket.front().first.frame, bucket.back().first.frame, bucket.size(), expected, best,
                         far, out.finished.size(), out.nodes);
        }
        if (!out.error.empty() || bucket.empty()) {
            for (auto& [r, fd] : bucket) close(fd);
            break;
        }
        // Same state, same future: keep one of each.
        std::vector<size_t> order(bucket.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::set<std::uint64_t> seen;
        std::vector<size_t> unique;
        for (size_t i : order)
            if (seen.insert(bucket[i].first.signature).second) unique.push_back(i);
        auto byScore = [&](size_t a, size_t b) {
            const Report &x = bucket[a].first, &y = bucket[b].first;
            if (x.score != y.score) return x.score > y.score;
            if (x.pots != y.pots) return x.pots > y.pots;
            return x.distance > y.distance;
        };
        auto byPots = [&](size_t a, size_t b) {
            const Report &x = bucket[a].first, &y = bucket[b].first;
            if (x.pots != y.pots) return x.pots > y.pots;
            // Nearer the next pot first, by whole quarters of a unit; then the score.
            int gx = static_cast<int>(x.potGap * 4), gy = static_cast<int>(y.potGap * 4);
            if (gx != gy) return gx < gy;
            return byScore(a, b);
        };
        auto cell = [&](size_t i) {
            const Report& r = bucket[i].first;
            int rising = r.vy > 0.5f ? 1 : r.vy < -0.5f ? 2 : 0;
            return (static_cast<int>(std::floor(r.y * 2)) << 4) | (rising << 2) | (r.grounded << 1) | r.held;
        };
        std::vector<bool> chosen(bucket.size(), false);
        size_t picked = 0;
        auto pick = [&](std::vector<size_t> list, size_t want, auto less) {
            std::stable_sort(list.begin(), list.end(), less);
            std::map<int, int> perCell;
            size_t took = 0;
            for (int pass = 0; pass < 2 && took < want; ++pass)
                for (size_t i : list) {
                    if (took >= want) break;
                    if (chosen[i]) continue;
                    if (pass == 0 && perCell[cell(i)] >= 2) continue;
                    ++perCell[cell(i)];
                    chosen[i] = true;
                    ++took;
                }
            picked += took;
        };
        pick(unique, (keep + 1) / 2, byScore);
        pick(unique, keep - std::min(keep, picked), byPots);

        expected = 0;
        for (size_t i = 0; i < bucket.size(); ++i) {
            auto& [r, fd] = bucket[i];
            Command cmd;
            if (!chosen[i]) {
                cmd.kill = 1;
            } else {
                const Node& at = tree[static_cast<size_t>(r.id)];
                std::vector<std::int8_t> actions;
                if (r.held) {
                    int heldFor = r.frame - at.pressFrame;
                    if (heldFor < out.first.jumpFrames) actions.push_back(kContinue);
                    actions.push_back(kRelease);
                } else {
                    actions.push_back(kContinue);
                    if (r.canJump) {
                        actions.push_back(kPress);
                        if (s.taps) actions.push_back(kTap);
                    }
                }
                for (std::int8_t a : actions) {
                    Node n;
                    n.parent = r.id;
                    n.action = a;
                    n.frame = r.frame;
                    n.pressFrame = a == kPress ? r.frame : a == kRelease ? -1 : at.pressFrame;
                    tree.push_back(n);
                    cmd.kids[cmd.count].id = static_cast<std::int32_t>(tree.size() - 1);
                    cmd.kids[cmd.count].action = a;
                    ++cmd.count;
                }
                expected += cmd.count;
            }
            WriteAll(fd, &cmd, sizeof cmd);
            close(fd);
        }
    }
    close(hub[0]);
    KillGroup(root);
    if (trace)
        std::fprintf(stderr, "search: %lld reports, %.2f s of processor time in the points\n", out.nodes,
                     static_cast<double>(out.cpuMicros) / 1e6);
    return out;
}

// What a run from the start made of its input, as the game's results tell it.
struct Replayed {
    std::int32_t ok = 0;
    std::int32_t score = 0, stars = 0, pots = 0;
    std::int64_t frames = 0;
    std::int64_t finishFrame = -1;  // the frame the finish strip was crossed
    char why[240] = {};
};

// A run played from the start in a child process, whose results come down `fd`.
struct Replaying {
    pid_t pid = -1;
    int fd = -1;
};

// Starts playing `events` from the start in a child process (which waits for a slot); with
// `baseline`, the state of every frame is kept there.
Replaying StartFromStart(const Options& ro, const std::vector<ScriptedInput::Event>& events, Shared* shared,
                         bool baseline) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Replayed r;
        {
            Slot slot(shared);
            engine::Log::SetQuiet(true);
            Run* run = new Run(ro);
            if (run->Start() == 0) {
                for (const auto& e : events) run->services().script().Append(e);
                while (run->Frame()) {
                    long long f = run->frames();
                    if (baseline && f < kBaselineFrames) {
                        auto* c = game::CharacterControllerScript::Find();
                        shared->baseline[f] = Signature(c, false, false);
                        auto* ch = Character(c);
                        shared->baselineScore[f] = ch ? ch->score : 0;
                        shared->baselineFrames = static_cast<std::int32_t>(f + 1);
                    }
                    if (r.finishFrame < 0 && LevelSection().value("outcome", std::string()) == "finished")
                        r.finishFrame = f;
                    if (f > kMaxFrames + 1200) break;
                }
                const nlohmann::json& level = LevelSection();
                auto results = level.find("results");
                r.frames = run->frames();
                if (level.value("outcome", std::string()) == "finished" && results != level.end() &&
                    results->value("buttonsInteractable", false)) {
                    r.ok = 1;
                    r.score = results->value("score", 0);
                    r.stars = results->value("starsAwarded", 0);
                    r.pots = results->value("potsFound", 0);
                } else {
                    std::snprintf(r.why, sizeof r.why, "%s",
                                  level.value("outcome", std::string("no level")).c_str());
                }
            }
        }
        WriteAll(fds[1], &r, sizeof r);
        _exit(0);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

// Waits for a run started by StartFromStart and gives its results.
Replayed Finish(const Replaying& playing) {
    Replayed out;
    if (playing.pid < 0) return out;
    if (!ReadAll(playing.fd, &out, sizeof out)) out = Replayed{};
    while (waitpid(playing.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    close(playing.fd);
    return out;
}

// Plays `events` from the start in a child process and waits for its results; with `baseline`,
// the state of every frame is kept there.
Replayed PlayFromStart(const Options& ro, const std::vector<ScriptedInput::Event>& events, Shared* shared,
                       bool baseline) {
    return Finish(StartFromStart(ro, events, shared, baseline));
}

// True when a honey pot still in the map lies so far behind the character that the run has
// passed it for good (the character never runs back).
bool PotLeftBehind(const Play& p) {
    auto* c = game::CharacterControllerScript::Find();
    if (!c || !c->currentCharacter) return false;
    float x = c->currentCharacter->transform().Position().x;
    for (const auto& pot : p.pots)
        if (pot && !pot->IsDestroying() && pot->activeInHierarchy() &&
            pot->transform().Position().x < x - kPotPassed)
            return true;
    return false;
}

// True when the run of this process, from now on, reaches the outcome `want` (finished with
// these stars and pots). A run whose state joins the best run's (all but the score, the pots
// included) for kJoinFrames frames after `settled` goes on as the best run does: its score ends
// as far from the best run's as it is now, and that decides its stars.
bool SameOutcome(Play& p, Shared* shared, long long settled, const FoundRun& want) {
    int joined = 0;
    bool everyPot = !p.pots.empty() && want.pots >= static_cast<int>(p.pots.size());
    while (Tick(p)) {
        long long f = p.run->frames();
        if (everyPot && PotLeftBehind(p)) return false;
        if (f > settled && f < shared->baselineFrames) {
            auto* c = game::CharacterControllerScript::Find();
            bool same = Signature(c, false, false) == shared->baseline[f];
            joined = same ? joined + 1 : 0;
            if (joined >= kJoinFrames) {
                auto* ch = Character(c);
                int score = want.score + (ch ? ch->score : 0) - shared->baselineScore[f];
                return game::CharacterControllerScript::StarsFor(score, shared->referenceScore) == want.stars;
            }
        }
    }
    return p.outcome == kComplete && p.starsAwarded == want.stars && p.potsFound == want.pots;
}

// The window of touch `i`: tries each change in turn in a forked copy of this process, which is
// at a frame before any of them.
TouchWindow MeasureTouch(Play& p, Shared* shared, const FoundRun& best, size_t i, int cap) {
    const std::vector<Touch>& touches = best.touches;
    TouchWindow w;
    w.touch = touches[i];
    long long prevRelease = i > 0 ? touches[i - 1].release : -1;
    long long nextPress = i + 1 < touches.size() ? touches[i + 1].press : (1LL << 40);
    long long now = p.run->frames();
    auto tryTouch = [&](Touch t) {
        if (t.press < now || t.press <= prevRelease || t.release >= nextPress || t.release <= t.press)
            return false;
        std::vector<Touch> changed = touches;
        changed[i] = t;
        std::vector<ScriptedInput::Event> rest;
        for (const auto& e : EventsOf(changed))
            if (e.frame >= now) rest.push_back(e);
        pid_t pid = fork();
        if (pid == 0) {
            bool same;
            {
                Slot slot(shared);
                p.run->services().script().ReplaceRemaining(rest);
                long long settled = std::max({t.release, touches[i].release, t.press, touches[i].press});
                same = SameOutcome(p, shared, settled, best);
            }
            _exit(same ? 0 : 1);
        }
        if (pid < 0) return false;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    const Touch t = touches[i];
    while (w.earlier < cap && tryTouch({t.press - w.earlier - 1, t.release - w.earlier - 1})) ++w.earlier;
    while (w.later < cap && tryTouch({t.press + w.later + 1, t.release + w.later + 1})) ++w.later;
    while (w.shorter < cap && tryTouch({t.press, t.release - w.shorter - 1})) ++w.shorter;
    while (w.longer < cap && tryTouch({t.press, t.release + w.longer + 1})) ++w.longer;
    return w;
}

// Starts the run of `p` from the start of the level with `events` scripted; false when it would
// not start. Called in a slot.
bool StartScripted(Play& p, const Options& ro, const std::vector<ScriptedInput::Event>& events) {
    p.run = new Run(ro);  // lives until the process ends
    if (p.run->Start() != 0) return false;
    for (const auto& e : events) p.run->services().script().Append(e);
    return true;
}

// Makes where the run of `p` stands now the point its changed runs are measured from: their
// progress, and the honey pots of the map (found once).
void SettleHere(Play& p) {
    p.progressFrame = p.run->frames();
    p.bestDistance = LevelSection().value("distance", 0.0f);
    int colours = 0;
    if (p.pots.empty()) p.pots = PotsIn(game::CharacterControllerScript::Find(), colours);
}

// Plays the best run from the start and measures the window of every touch, each in a watcher
// process forked just before the earliest change it tries.
std::vector<TouchWindow> MeasureWindows(const Options& ro, const FoundRun& best, Shared* shared, int cap) {
    size_t n = std::min(best.touches.size(), kMaxTouches);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGCHLD, SIG_DFL);
        engine::Log::SetQuiet(true);
        Play p;
        p.shared = shared;
        std::vector<pid_t> watchers;
        {
            // The watchers forked below wait without a slot; each change they try takes one.
            Slot slot(shared);
            bool started = StartScripted(p, ro, best.events);
            for (size_t i = 0; started && i < n; ++i) {
                long long prevRelease = i > 0 ? best.touches[i - 1].release : 0;
                long long from = std::max(prevRelease + 1, best.touches[i].press - cap);
                while (p.run->frames() < from && p.run->Frame()) {
                }
                SettleHere(p);
                pid_t w = fork();
                if (w == 0) {
                    // The slot belongs to the process that took it: this one leaves without giving it back.
                    shared->windows[i] = MeasureTouch(p, shared, best, i, cap);
                    _exit(0);
                }
                if (w > 0) watchers.push_back(w);
            }
        }
        for (pid_t w : watchers)
            while (waitpid(w, nullptr, 0) < 0 && errno == EINTR) {
            }
        _exit(0);
    }
    std::vector<TouchWindow> out;
    if (pid < 0) return out;
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    for (size_t i = 0; i < n; ++i) out.push_back(shared->windows[i]);
    return out;
}

// The touches of `from` that its outcome needs: one by one from the first, each touch is dropped
// when the run without it (and without those dropped before) still finishes with the same stars
// and honey pots. The baseline in `shared` must be `from`'s. A walker process plays the run as it
// stands up to each touch and forks a tester there that plays on without it.
std::vector<Touch> DropUnneededTouches(const Options& ro, const FoundRun& from, Shared* shared) {
    size_t n = std::min(from.touches.size(), kMaxTouches);
    shared->keptCount = -1;
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGCHLD, SIG_DFL);
        engine::Log::SetQuiet(true);
        Play p;
        p.shared = shared;
        std::vector<Touch> kept(from.touches.begin(), from.touches.begin() + static_cast<long>(n));
        bool started;
        {
            Slot slot(shared);
            started = StartScripted(p, ro, from.events);
        }
        auto restOf = [&](const std::vector<Touch>& touches) {
            std::vector<ScriptedInput::Event> rest;
            long long now = p.run->frames();
            for (const auto& e : EventsOf(touches))
                if (e.frame >= now) rest.push_back(e);
            return rest;
        };
        for (size_t k = 0; started && k < kept.size();) {
            {
                // The walker simulates in a slot; it gives it back while a tester plays.
                Slot slot(shared);
                while (p.run->frames() < kept[k].press && p.run->Frame()) {
                }
            }
            if (p.run->frames() != kept[k].press) break;
            SettleHere(p);
            std::vector<Touch> without = kept;
            without.erase(without.begin() + static_cast<long>(k));
            pid_t t = fork();
            if (t == 0) {
                bool same;
                {
                    Slot slot(shared);
                    p.run->services().script().ReplaceRemaining(restOf(without));
                    same = SameOutcome(p, shared, kept[k].release, from);
                }
                _exit(same ? 0 : 1);
            }
            int status = 1;
            if (t > 0)
                while (waitpid(t, &status, 0) < 0 && errno == EINTR) {
                }
            if (t > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                kept = std::move(without);
                p.run->services().script().ReplaceRemaining(restOf(kept));
            } else {
                ++k;
            }
        }
        if (started) {
            for (size_t i = 0; i < kept.size(); ++i) shared->kept[i] = kept[i];
            shared->keptCount = static_cast<std::int32_t>(kept.size());
        }
        _exit(0);
    }
    std::vector<Touch> out;
    if (pid < 0) return from.touches;
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (shared->keptCount < 0) return from.touches;
    for (int i = 0; i < shared->keptCount; ++i) out.push_back(shared->kept[i]);
    return out;
}

// The narrowest window of a run's touches (press or hold), in frames; 0 without windows.
int NarrowestOf(const std::vector<TouchWindow>& windows) {
    int narrowest = 0;
    for (const TouchWindow& w : windows)
        for (int size : {w.earlier + w.later + 1, w.shorter + w.longer + 1})
            if (narrowest == 0 || size < narrowest) narrowest = size;
    return narrowest;
}

// All the windows of a run, added up: of two runs with the same narrowest window, the one with
// more room in the others is the easier.
int RoomOf(const std::vector<TouchWindow>& windows) {
    int room = 0;
    for (const TouchWindow& w : windows) room += w.earlier + w.later + w.shorter + w.longer;
    return room;
}

// The touch whose press or hold may move least.
size_t TightestOf(const std::vector<TouchWindow>& windows) {
    auto least = [](const TouchWindow& w) { return std::min(w.earlier + w.later, w.shorter + w.longer); };
    size_t tightest = 0;
    for (size_t i = 0; i < windows.size(); ++i)
        if (least(windows[i]) < least(windows[tightest])) tightest = i;
    return tightest;
}

// True when the windows `a` are easier than `b`: a wider narrowest window, or as wide with more
// room in all.
bool Wider(const std::vector<TouchWindow>& a, const std::vector<TouchWindow>& b) {
    int na = NarrowestOf(a), nb = NarrowestOf(b);
    return na > nb || (na == nb && RoomOf(a) > RoomOf(b));
}

// True when every touch lets go after it presses and before the next one presses.
bool InOrder(const std::vector<Touch>& touches) {
    for (size_t j = 0; j < touches.size(); ++j)
        if (touches[j].release <= touches[j].press || (j > 0 && touches[j].press <= touches[j - 1].release))
            return false;
    return true;
}

// The touches moved to the middle of their windows: each press by half the difference of how far
// it may move later and earlier, each release by that and half the difference of how much longer
// and shorter the hold may be (touches without a window measured stay). `only` >= 0 moves that
// touch alone.
std::vector<Touch> Centred(const std::vector<Touch>& touches, const std::vector<TouchWindow>& windows,
                           int only) {
    std::vector<Touch> out = touches;
    for (size_t i = 0; i < windows.size() && i < out.size(); ++i) {
        const TouchWindow& w = windows[i];
        if (only >= 0 && static_cast<size_t>(only) != i) continue;
        int press = (w.later - w.earlier) / 2, hold = (w.longer - w.shorter) / 2;
        out[i].press += press;
        out[i].release += press + hold;
    }
    // Moved touches must not run into each other.
    for (Touch& t : out)
        if (t.release <= t.press) t.release = t.press + 1;
    return InOrder(out) ? out : std::vector<Touch>{};
}

// `touches` with touch `i` pressed `press` frames later and let go `release` frames later, and
// every touch after it `shift` frames later; empty when touches would run into each other.
std::vector<Touch> Shifted(const std::vector<Touch>& touches, size_t i, int press, int release, int shift) {
    std::vector<Touch> out = touches;
    out[i].press += press;
    out[i].release += release;
    for (size_t j = i + 1; j < out.size(); ++j) {
        out[j].press += shift;
        out[j].release += shift;
    }
    return InOrder(out) ? out : std::vector<Touch>{};
}

// The run a player needs: the finished runs found that reach the outcome `goal` reached (its
// stars and honey pots), the one with the fewest touches; those it does without are dropped, the
// rest moved to the middle of their windows while that widens the narrowest, and the windows are
// measured on the run that comes of it. Each run is played again from the start and must give
// the game's results the goal asks for. False (and `why`) when no run could be played so.
bool NeededRun(const Options& ro, const std::vector<Candidate>& finished, const FoundRun& goal,
               Shared* shared, int cap, FoundRun& out, size_t& cutFrom, std::vector<TouchWindow>& windows,
               std::string& why) {
    const char* traceVar = std::getenv("BRAMBLE_CHECK_TRACE");
    bool trace = traceVar && *traceVar && *traceVar != '0';
    auto began = steady::now();
    auto since = [&] { return std::chrono::duration<double>(steady::now() - began).count(); };
    const Candidate* start = nullptr;
    for (const Candidate& c : finished) {
        if (c.report.starsAwarded != goal.stars || c.report.potsFound != goal.pots) continue;
        if (!start || c.touches.size() < start->touches.size() ||
            (c.touches.size() == start->touches.size() && c.report.finalScore > start->report.finalScore))
            start = &c;
    }
    if (!start) {
        why = "no run found reaches the best run's stars and honey pots";
        return false;
    }
    // Plays `touches` from the start, keeping its states as the baseline; the run as the game's
    // results tell it, when they reach the goal.
    auto play = [&](const std::vector<Touch>& touches, FoundRun& run) {
        run = FoundRun{};
        run.touches = touches;
        run.events = EventsOf(touches);
        Replayed r = PlayFromStart(ro, run.events, shared, true);
        if (!r.ok || r.stars != goal.stars || r.pots != goal.pots) return false;
        run.found = true;
        run.score = r.score;
        run.stars = r.stars;
        run.pots = r.pots;
        run.frames = r.frames;
        run.finishFrame = r.finishFrame;
        return true;
    };
    FoundRun full;
    if (!play(start->touches, full)) {
        why = "the run for the needed touches plays otherwise from the start";
        return false;
    }
    cutFrom = full.touches.size();
    FoundRun cut;
    if (!play(DropUnneededTouches(ro, full, shared), cut) && !play(full.touches, cut)) {
        why = "the run for the needed touches plays otherwise from the start";
        return false;
    }
    out = cut;
    if (trace) std::fprintf(stderr, "needed: touches dropped, %.2f s on\n", since());
    windows = MeasureWindows(ro, out, shared, cap);
    if (trace)
        std::fprintf(stderr, "needed: %zu of %zu touches, narrowest window %d, room %d, %.2f s on\n",
                     out.touches.size(), cutFrom, NarrowestOf(windows), RoomOf(windows), since());
    // First every touch at once; then, while that helps, the touch with the narrowest window alone.
    bool all = true;
    for (int round = 0; round < kCentreRounds && !windows.empty(); ++round) {
        std::vector<Touch> moved =
            Centred(out.touches, windows, all ? -1 : static_cast<int>(TightestOf(windows)));
        FoundRun run;
        bool better = false;
        if (!moved.empty() && moved != out.touches && play(moved, run)) {
            std::vector<TouchWindow> w = MeasureWindows(ro, run, shared, cap);
            int n = NarrowestOf(w), r = RoomOf(w);
            if (trace)
                std::fprintf(stderr, "centred (%s): narrowest window %d, room %d, %.2f s on\n",
                             all ? "all" : "tightest", n, r, since());
            if (Wider(w, windows)) {
                out = run;
                windows = std::move(w);
                better = true;
            }
        }
        if (!better && !all) break;
        all = false;
    }
    // A touch that may hardly move can be one whose outcome hangs on a chance the later touches
    // were timed for: a graze on a crate that holds the character back a few frames, say. A
    // player times each jump by what is on screen, so the tight touch is tried a frame either way
    // (in press or in hold, whichever is tight) with the touches after it shifted together, and
    // the middle of the longest run of shifts that reach the goal is measured.
    if (!windows.empty() && NarrowestOf(windows) < kChanceWindow) {
        const size_t tightest = TightestOf(windows);
        const TouchWindow& w = windows[tightest];
        bool pressTight = w.earlier + w.later <= w.shorter + w.longer;
        const std::vector<Touch> base = out.touches;
        std::vector<std::vector<Touch>> middles;
        for (int d : {-1, 1}) {
            std::vector<int> shifts;
            std::vector<Replaying> playing;
            for (int shift = -2 * cap; shift <= 2 * cap; ++shift) {
                std::vector<Touch> moved = Shifted(base, tightest, d, pressTight ? d : 0, shift);
                if (moved.empty()) continue;
                shifts.push_back(shift);
                playing.push_back(StartFromStart(ro, EventsOf(moved), shared, false));
            }
            int bestFrom = 0, bestLength = 0;
            for (size_t k = 0, length = 0; k < playing.size(); ++k) {
                Replayed r = Finish(playing[k]);
                bool reached = r.ok && r.stars == goal.stars && r.pots == goal.pots;
                bool next = k > 0 && shifts[k] == shifts[k - 1] + 1;
                length = reached ? (next ? length + 1 : 1) : 0;
                if (static_cast<int>(length) > bestLength) {
                    bestLength = static_cast<int>(length);
                    bestFrom = static_cast<int>(k + 1 - length);
                }
            }
            if (bestLength > 0) {
                int middle = shifts[static_cast<size_t>(bestFrom + bestLength / 2)];
                middles.push_back(Shifted(base, tightest, d, pressTight ? d : 0, middle));
            }
        }
        for (const std::vector<Touch>& moved : middles) {
            FoundRun run;
            if (!play(moved, run)) continue;
            std::vector<TouchWindow> measured = MeasureWindows(ro, run, shared, cap);
            if (trace)
                std::fprintf(stderr, "shifted after touch %zu: narrowest window %d, room %d, %.2f s on\n",
                             tightest + 1, NarrowestOf(measured), RoomOf(measured), since());
            if (Wider(measured, windows)) {
                out = run;
                windows = std::move(measured);
            }
        }
    }
    return true;
}

FoundRun Best(const std::vector<Candidate>& finished, bool forPots) {
    FoundRun out;
    const Candidate* best = nullptr;
    for (const Candidate& c : finished) {
        if (!best) {
            best = &c;
            continue;
        }
        const Report &a = c.report, &b = best->report;
        bool better =
            forPots
                ? (a.potsFound != b.potsFound ? a.potsFound > b.potsFound : a.finalScore > b.finalScore)
                : (a.finalScore != b.finalScore ? a.finalScore > b.finalScore : a.potsFound > b.potsFound);
        // Equal runs: the one with fewer touches, then the earlier finish.
        if (!better && a.finalScore == b.finalScore && a.potsFound == b.potsFound)
            better = c.touches.size() != best->touches.size() ? c.touches.size() < best->touches.size()
                                                              : a.frame < b.frame;
        if (better) best = &c;
    }
    if (!best) return out;
    out.found = true;
    out.score = best->report.finalScore;
    out.stars = best->report.starsAwarded;
    out.pots = best->report.potsFound;
    out.frames = best->report.frame;
    out.finishFrame = best->report.finishFrame;
    out.touches = best->touches;
    out.events = EventsOf(best->touches);
    return out;
}

int DefaultJobs() {
    unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n == 0 ? 2u : n, 1u, 4u));
}

// The search's settings for the command line; BRAMBLE_CHECK_BEAM and BRAMBLE_CHECK_STEP override
// the beam and the frames between decisions (for tuning the search on new levels).
SearchSettings SettingsFor(const Options& o) {
    SearchSettings s;
    s.jobs = o.jobs ? o.jobs : DefaultJobs();
    s.seed = o.seed.value_or(engine::Random::kDefaultSeed);
    auto number = [](const char* name, int& out, int low, int high) {
        if (const char* v = std::getenv(name); v && *v) {
            int n = std::atoi(v);
            if (n >= low && n <= high) out = n;
        }
    };
    number("BRAMBLE_CHECK_BEAM", s.beam, 1, 200);
    number("BRAMBLE_CHECK_STEP", s.step, 2, 30);
    int windows = s.windows ? 1 : 0;
    number("BRAMBLE_CHECK_WINDOWS", windows, 0, 1);
    s.windows = windows != 0;
    int taps = s.taps ? 1 : 0;
    number("BRAMBLE_CHECK_TAPS", taps, 0, 1);
    s.taps = taps != 0;
    s.wideBeam = std::max(s.wideBeam, s.beam * 3);
    return s;
}

struct WorkFolder {
    std::string path;
    WorkFolder() {
        std::string pattern = (fs::temp_directory_path() / "bramble-check-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~WorkFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

std::string Ms(int frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f ms", frames * 1000.0 / 60.0);
    return text;
}

}  // namespace

StarThresholds ThresholdsFor(int referenceScore) {
    return {referenceScore / 3, referenceScore / 2, referenceScore};
}

std::vector<std::string> LevelsOfTheGame(const Options& o, std::string& error) {
    // Each stage's level scene is set up in a child process, as the checker's runs are.
    WorkFolder work;
    std::vector<std::string> out;
    int fds[2];
    if (work.path.empty() || pipe(fds) != 0) {
        error = "cannot make a folder or pipe for the level list";
        return out;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        engine::Log::SetQuiet(true);
        std::string list;
        std::set<std::string> mapsSeen;
        Options ro = RunOptions(o, "1-1", work.path, engine::Random::kDefaultSeed);
        Run* run = new Run(ro);
        if (run->Start() != 0) {
            WriteAll(fds[1], "!", 1);
            _exit(1);
        }
        for (int stage = 1; stage <= 2; ++stage)
            for (int number = 1; number <= 10; ++number) {
                std::string level = std::to_string(stage) + "-" + std::to_string(number);
                std::string scene = game::PrepareLevelFromCommandLine(level);
                if (!run->engine().LoadScene(scene)) continue;
                run->engine().Tick(1.0f / 60);  // the level start picks the map
                auto* c = game::CharacterControllerScript::Find();
                if (!c || !c->levelMapObject) continue;
                std::string map = ActiveLevelMap().mapName;
                if (map.empty()) map = c->levelMapObject->name;
                // A stage that plays another stage's maps has no level of its own there.
                if (!mapsSeen.insert(map).second) continue;
                list += level + "\n";
            }
        WriteAll(fds[1], list.data(), list.size());
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    if (pid > 0)
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    if (text == "!") {
        error = "the level scene does not start";
        return out;
    }
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

LevelVerdict CheckLevel(const Options& o, const std::string& level, const SearchSettings& s,
                        const std::string& workDir) {
    auto started = steady::now();
    BecomeReaper();
    signal(SIGPIPE, SIG_IGN);  // an order to a point that has gone fails; it does not end the checker
    LevelVerdict v;
    v.level = level;
    v.windowCap = s.windowCap;
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        v.error = "no shared memory for the search";
        return v;
    }
    auto* shared = static_cast<Shared*>(memory);
    sem_init(&shared->slots, 1, static_cast<unsigned>(std::max(1, s.jobs)));

    std::string dataDir = (fs::path(workDir) / level).string();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    Options ro = RunOptions(o, level, dataDir, s.seed);

    const char* traceVar = std::getenv("BRAMBLE_CHECK_TRACE");
    bool trace = traceVar && *traceVar && *traceVar != '0';
    auto phase = [&](const char* what) {
        if (trace)
            std::fprintf(stderr, "%s: %s at %.2f s\n", level.c_str(), what,
                         std::chrono::duration<double>(steady::now() - started).count());
    };
    SearchResult found = Search(ro, s, s.beam, shared);
    phase("searched");
    v.nodes = found.nodes;
    if (found.error.empty() && found.finished.empty() && s.wideBeam > s.beam) {
        // No run finished: once more with a wider beam before the level is called unfinishable.
        SearchResult wide = Search(ro, s, s.wideBeam, shared);
        v.nodes += wide.nodes;
        wide.furthest = std::max(wide.furthest, found.furthest);
        found = std::move(wide);
    }
    if (!found.error.empty()) v.error = found.error;
    if (found.haveFirst) {
        v.referenceScore = found.first.referenceScore;
        v.potsPlaced = found.first.potsPlaced;
        v.length = found.first.length;
        v.mapHash = found.first.mapHash;
    }
    v.furthest = found.furthest;
    v.endedBy = found.endedBy;
    v.bestScore = Best(found.finished, false);
    v.bestPots = Best(found.finished, true);
    v.finishable = v.bestScore.found;

    if (v.finishable && v.error.empty()) {
        // The runs found, played again from the start as --input would play them: the game's own
        // results must agree with the search.
        for (FoundRun* run : {&v.bestScore, &v.bestPots}) {
            Replayed again = PlayFromStart(ro, run->events, shared, run == &v.bestScore);
            if (!again.ok || again.score != run->score || again.stars != run->stars ||
                again.pots != run->pots) {
                char text[512];
                std::snprintf(text, sizeof text,
                              "the run found (score %d, %d stars, %d pots) plays otherwise from the start "
                              "(%s, score %d, %d stars, %d pots)",
                              run->score, run->stars, run->pots, again.ok ? "finished" : again.why,
                              again.score, again.stars, again.pots);
                v.error = text;
                break;
            }
            run->frames = again.frames;
        }
        phase("replayed");
        shared->referenceScore = v.referenceScore;
        if (v.error.empty() && s.windows &&
            !NeededRun(ro, found.finished, v.bestPots, shared, s.windowCap, v.needed, v.neededFrom, v.windows,
                       v.neededError))
            v.windows.clear();
        phase("windows measured");
    }
    sem_destroy(&shared->slots);
    munmap(memory, sizeof(Shared));
    v.seconds = std::chrono::duration<double>(steady::now() - started).count();
    return v;
}

std::string VerdictLine(const LevelVerdict& v) {
    char text[1024];
    StarThresholds t = ThresholdsFor(v.referenceScore);
    if (!v.error.empty()) {
        std::snprintf(text, sizeof text, "%s: cannot be checked: %s", v.level.c_str(), v.error.c_str());
        return text;
    }
    if (!v.finishable) {
        std::snprintf(
            text, sizeof text,
            "%s: NOT finishable: the furthest run got %.1f of %.1f units (%s); stars above %d / %d / "
            "%d; %.1f s",
            v.level.c_str(), v.furthest, v.length, v.endedBy.c_str(), t.one, t.two, t.three, v.seconds);
        return text;
    }
    std::string window = v.neededError.empty() ? "not measured" : "not measured (" + v.neededError + ")";
    if (!v.windows.empty()) {
        // A press that may move e frames earlier and l later has a window of e + l + 1 frames; a hold
        // that may be s shorter and g longer, s + g + 1 frames.
        int narrowest = 0, which = -1;
        const char* how = "";
        for (size_t i = 0; i < v.windows.size(); ++i) {
            const TouchWindow& w = v.windows[i];
            for (auto [size, name] :
                 {std::pair{w.earlier + w.later + 1, "press"}, {w.shorter + w.longer + 1, "hold"}})
                if (which < 0 || size < narrowest) {
                    narrowest = size;
                    which = static_cast<int>(i);
                    how = name;
                }
        }
        const TouchWindow& w = v.windows[static_cast<size_t>(which)];
        char buf[400];
        std::snprintf(buf, sizeof buf,
                      "%d frames (%s), the %s of touch %d at frame %lld (press -%d/+%d, hold -%d/+%d)%s, "
                      "on the %zu touches a player needs (of %zu)",
                      narrowest, Ms(narrowest).c_str(), how, which + 1, w.touch.press, w.earlier, w.later,
                      w.shorter, w.longer, narrowest >= 2 * v.windowCap + 1 ? " or more" : "",
                      v.needed.touches.size(), v.neededFrom);
        window = buf;
    }
    std::snprintf(
        text, sizeof text,
        "%s: finishable; best score %d (stars above %d / %d / %d: %d stars); three stars %s; honey pots "
        "%d of %d%s (best run for pots: score %d, %d pots); narrowest window %s; %zu touches; %.1f s",
        v.level.c_str(), v.bestScore.score, t.one, t.two, t.three, v.bestScore.stars,
        v.bestScore.stars == 3 ? "reachable" : "NOT reachable", v.bestPots.pots, v.potsPlaced,
        v.bestPots.pots >= v.potsPlaced ? ", all reachable" : ", NOT all reachable", v.bestPots.score,
        v.bestPots.pots, window.c_str(), v.bestScore.touches.size(), v.seconds);
    return text;
}

int RunCheckLevels(const Options& o) {
    auto started = steady::now();
    std::string error;
    std::vector<std::string> levels = o.checkList;
    if (levels.empty()) levels = LevelsOfTheGame(o, error);
    if (!error.empty()) {
        std::fprintf(stderr, "bramble-dash: %s\n", error.c_str());
        return 1;
    }
    if (levels.empty()) {
        std::fprintf(stderr, "bramble-dash: the level scene has no levels\n");
        return 1;
    }
    SearchSettings s = SettingsFor(o);
    WorkFolder work;
    if (work.path.empty()) {
        std::fprintf(stderr, "bramble-dash: cannot make a temporary folder\n");
        return 1;
    }
    std::printf(
        "Checking %zu level%s from a fresh start (the default character, no items, seed %u), %d at once\n",
        levels.size(), levels.size() == 1 ? "" : "s", s.seed, s.jobs);
    std::fflush(stdout);
    std::string contentHash = o.bestInputs.empty() ? std::string() : ContentHash(o.contentDir);
    int failed = 0;
    HandSettings hand;
    hand.jobs = s.jobs;
    hand.seed = s.seed;
    if (o.tries) hand.tries = o.tries;
    if (!o.spreadsMs.empty()) hand.spreadsMs = o.spreadsMs;
    if (o.holdLonger) std::tie(hand.model.holdLongerLo, hand.model.holdLongerHi) = *o.holdLonger;
    hand.model.byClock = o.byClock;
    for (const std::string& level : levels) {
        LevelVerdict v = CheckLevel(o, level, s, work.path);
        std::printf("%s\n", VerdictLine(v).c_str());
        if (v.finishable && v.error.empty())
            std::printf("%s\n", HandLine(level, MeasureByHand(o, v, hand, work.path)).c_str());
        std::fflush(stdout);
        if (!v.finishable || !v.error.empty()) ++failed;
        if (!o.bestInputs.empty() && v.finishable && v.error.empty()) {
            std::error_code ec;
            fs::create_directories(o.bestInputs, ec);
            std::vector<std::pair<const FoundRun*, const char*>> runs{{&v.bestScore, "score"},
                                                                      {&v.bestPots, "pots"}};
            if (v.needed.found) runs.push_back({&v.needed, "needed"});
            for (auto [run, what] : runs) {
                nlohmann::json extra = {{"checker",
                                         {{"best", what},
                                          {"score", run->score},
                                          {"stars", run->stars},
                                          {"pots", run->pots},
                                          {"finishFrame", run->finishFrame},
                                          {"frames", run->frames}}}};
                if (run == &v.needed && !v.windows.empty()) {
                    // Each touch's window: how many frames its press may move and its hold change.
                    nlohmann::json& windows = extra["checker"]["windows"];
                    for (const TouchWindow& w : v.windows)
                        windows.push_back({{"press", w.touch.press},
                                           {"release", w.touch.release},
                                           {"earlier", w.earlier},
                                           {"later", w.later},
                                           {"shorter", w.shorter},
                                           {"longer", w.longer}});
                    extra["checker"]["windowCap"] = v.windowCap;
                }
                std::string file = (fs::path(o.bestInputs) / (level + "-" + what + ".json")).string();
                if (!WriteRecording(file, run->events, s.seed, level, v.mapHash, contentHash, extra, error))
                    std::fprintf(stderr, "bramble-dash: %s\n", error.c_str());
            }
        }
    }
    double seconds = std::chrono::duration<double>(steady::now() - started).count();
    std::printf("%zu level%s checked in %.1f s: %s\n", levels.size(), levels.size() == 1 ? "" : "s", seconds,
                failed ? (std::to_string(failed) + " cannot be finished").c_str() : "all can be finished");
    return failed ? 1 : 0;
}

int RunAutoplay(Options o) {
    SearchSettings s = SettingsFor(o);
    s.windows = false;
    LevelVerdict v;
    {
        WorkFolder work;
        if (work.path.empty()) {
            std::fprintf(stderr, "bramble-dash: cannot make a temporary folder\n");
            return 1;
        }
        v = CheckLevel(o, o.level, s, work.path);
    }
    if (!v.error.empty() || !v.finishable) {
        std::fprintf(stderr, "bramble-dash: %s\n", VerdictLine(v).c_str());
        return 1;
    }
    // The run itself plays from a fresh start too, in a folder of its own, on the fixed clock.
    WorkFolder play;
    std::string input = (fs::path(play.path) / "best.json").string();
    std::string error;
    if (play.path.empty() || !WriteRecording(input, v.bestScore.events, s.seed, o.level, v.mapHash,
                                             ContentHash(o.contentDir), nlohmann::json::object(), error)) {
        std::fprintf(stderr, "bramble-dash: cannot write the input to play%s\n",
                     error.empty() ? "" : (": " + error).c_str());
        return 1;
    }
    std::printf("%s: playing the best run found: score %d, %d stars, %d honey pots, %zu touches\n",
                o.level.c_str(), v.bestScore.score, v.bestScore.stars, v.bestScore.pots,
                v.bestScore.touches.size());
    std::fflush(stdout);
    o.autoplay = false;
    o.input = input;
    o.dataDir = (fs::path(play.path) / "data").string();
    o.seed = s.seed;
    o.fixedFrameTime = true;
    auto run = std::make_shared<Run>(o);
    if (int code = run->Start(); code != 0) return code;
    while (run->Frame()) {
    }
    run->Finish();
    return run->exitCode();
}

const nlohmann::json& LevelSection() {
    static const nlohmann::json empty = nlohmann::json::object();
    const auto& sections = engine::RunReport::Sections();
    auto it = sections.find("level");
    return it != sections.end() ? *it : empty;
}

game::CharacterScript* Character(game::CharacterControllerScript* c) {
    return c && c->currentCharacter ? c->currentCharacter->GetComponent<game::CharacterScript>() : nullptr;
}

}  // namespace app
