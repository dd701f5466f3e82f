/*
 * Records each run as timed samples plus touches, and uses the best kept run either as a ghost
 * beside the player or as a playback that steers the character itself. LevelStarting must come
 * before the run: it loads the kept track, chooses between the two uses and fixes the random
 * state. LateUpdate notices the start, then samples the character and moves the ghost, while
 * FixedUpdate counts the steps that touches are tied to. RunFinished or RunFailed sets ended_,
 * which stops recording; a finished run with a better score is then written to disk.
 */
#include "game/level/ghost_run.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/write_queue.h"
#include "engine/fx/sprite_mesh_part.h"
#include "game/level/character_controller_script.h"
#include "game/level/hud_panel.h"
#include "game/level/level_map_hash.h"
#include "game/menus/go_to_next_scene_script.h"
#include "game/state/assist_options.h"
#include "game/state/file_save_and_load_disk.h"
#include "game/state/game_manager.h"
#include "game/state/kept_runs.h"

namespace game {

namespace fs = std::filesystem;

BRAMBLE_COMPONENT(GhostRun) {
    r.Field("alpha", &GhostRun::alpha)
        .Field("sortingOrderOffset", &GhostRun::sortingOrderOffset)
        .Field("sampleInterval", &GhostRun::sampleInterval);
}

// ---- the kept run ----------------------------------------------------------------------------

namespace {

// Numbers are kept to a thousandth: a few tens of kilobytes for a whole level.
float Rounded(float v) {
    // Rounds to the nearest step: 12.34567 becomes 12346 / 1000 = 12.346. Rounding can make two
    // close sample times equal but cannot reverse them, so the order FromJson checks survives.
    return std::round(v * 1000.0f) / 1000.0f;
}

// The exact count lets FromJson index every list with one i. The JSON library writes NaN and
// infinity as null, so a track saved with such a value fails the number test here.
bool FiniteNumbers(const nlohmann::json& list, size_t count) {
    if (!list.is_array() || list.size() != count) return false;
    for (const auto& v : list)
        if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
    return true;
}

}  // namespace

// Stores the samples as parallel lists, one per member, so each key is written once rather than
// once per sample. Entry i of every list belongs to sample i, which is why all eight are filled in
// the same pass.
nlohmann::json GhostTrack::ToJson() const {
    nlohmann::json t = nlohmann::json::array(), x = t, y = t, sx = t, sy = t, state = t, phase = t, pts = t;
    for (const Sample& s : samples) {
        t.push_back(Rounded(s.time));
        x.push_back(Rounded(s.x));
        y.push_back(Rounded(s.y));
        sx.push_back(Rounded(s.scaleX));
        sy.push_back(Rounded(s.scaleY));
        state.push_back(s.state);
        phase.push_back(Rounded(s.phase));
        pts.push_back(s.score);
    }
    nlohmann::json touchList = nlohmann::json::array();
    // Each touch becomes a pair: pressing at step 120 gives [120, 1], releasing at step 131 gives
    // [131, 0].
    for (const Touch& touch : touches) touchList.push_back({touch.step, touch.down ? 1 : 0});
    return {{"level", level},
            {"map", mapHash},
            {"character", character},
            {"score", score},
            {"states", states},
            {"time", t},
            {"x", x},
            {"y", y},
            {"scaleX", sx},
            {"scaleY", sy},
            {"state", state},
            {"phase", phase},
            {"scores", pts},
            {"touches", touchList},
            {"random", randomState}};
}

// Clears `out` first and fills it as it goes, so after a false return it may hold part of a track
// and must not be used. The required parts are checked before they are read; `error` is set on
// each false return.
bool GhostTrack::FromJson(const nlohmann::json& j, GhostTrack& out, std::string& error) {
    out = GhostTrack{};
    auto text = [&](const char* key, std::string& into) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return false;
        into = it->get<std::string>();
        return true;
    };
    if (!j.is_object() || !text("level", out.level) || !text("map", out.mapHash) ||
        !text("character", out.character)) {
        error = "not a kept run (level, map and character expected)";
        return false;
    }
    auto score = j.find("score");
    auto states = j.find("states");
    auto times = j.find("time");
    if (score == j.end() || !score->is_number_integer() || states == j.end() || !states->is_array() ||
        times == j.end() || !times->is_array()) {
        error = "a kept run needs a score, its states and its times";
        return false;
    }
    out.score = score->get<int>();
    for (const auto& s : *states) {
        if (!s.is_string()) {
            error = "a state name is not a text";
            return false;
        }
        out.states.push_back(s.get<std::string>());
    }
    const size_t n = times->size();
    // Checked before the samples are read, so the loop below cannot run past a shorter list.
    for (const char* key : {"time", "x", "y", "scaleX", "scaleY", "state", "phase", "scores"})
        if (!j.contains(key) || !FiniteNumbers(j[key], n)) {
            error = std::string("\"") + key + "\" is not a list of as many numbers as there are times";
            return false;
        }
    out.samples.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Sample& s = out.samples[i];
        s.time = j["time"][i].get<float>();
        s.x = j["x"][i].get<float>();
        s.y = j["y"][i].get<float>();
        s.scaleX = j["scaleX"][i].get<float>();
        s.scaleY = j["scaleY"][i].get<float>();
        s.state = j["state"][i].get<int>();
        s.phase = j["phase"][i].get<float>();
        s.score = j["scores"][i].get<int>();
        // MoveGhost indexes states with this number unchecked, and At searches the times by
        // halving, so both rules are enforced here. With three states, 0 to 2 pass and 3 fails;
        // two equal times pass.
        if (s.state < 0 || static_cast<size_t>(s.state) >= out.states.size() ||
            (i > 0 && s.time < out.samples[i - 1].time)) {
            error = "sample " + std::to_string(i) + " names no state or goes back in time";
            return false;
        }
    }
    // Touches and random state are optional: without them the track still serves as a ghost, which
    // needs the samples alone.
    if (auto touches = j.find("touches"); touches != j.end() && touches->is_array())
        for (const auto& t : *touches) {
            if (!t.is_array() || t.size() != 2 || !t[0].is_number_integer() || !t[1].is_number_integer()) {
                error = "a touch is not [step, down]";
                return false;
            }
            out.touches.push_back({t[0].get<long long>(), t[1].get<int>() != 0});
        }
    if (auto random = j.find("random"); random != j.end() && random->is_string())
        out.randomState = random->get<std::string>();
    return true;
}

// Gives the pose at `time`, held at the first sample before the track begins and at the last one
// after it ends. Between samples the place and scale are blended: with samples at 1.0 s and 1.1 s
// and x going from 2 to 4, time 1.025 gives f = 0.25 and x = 2.5. Where two samples share a time,
// the search passes both and starts from the later one.
GhostTrack::Sample GhostTrack::At(float time) const {
    if (samples.empty()) return {};
    auto after = std::upper_bound(samples.begin(), samples.end(), time,
                                  [](float t, const Sample& s) { return t < s.time; });
    if (after == samples.begin()) return samples.front();
    if (after == samples.end()) return samples.back();
    const Sample& a = *(after - 1);
    const Sample& b = *after;
    const float span = b.time - a.time;
    const float f = span > 0 ? (time - a.time) / span : 0;
    Sample s = a;  // the state, its phase and the score step; the place glides
    s.time = time;
    s.x = a.x + (b.x - a.x) * f;
    s.y = a.y + (b.y - a.y) * f;
    s.scaleX = a.scaleX + (b.scaleX - a.scaleX) * f;
    s.scaleY = a.scaleY + (b.scaleY - a.scaleY) * f;
    // The phase blends only while it grows within one state: 0.2 to 0.6 at f = 0.25 gives 0.3.
    // From 0.9 to 0.1 the clip has wrapped round, and blending would run it backwards, so 0.9 is
    // held until the next sample.
    if (b.state == a.state && b.phase >= a.phase) s.phase = a.phase + (b.phase - a.phase) * f;
    return s;
}

fs::path GhostRun::FileFor(const std::string& level) {
    return KeptRunFile(level);
}

// True only for a readable track of this very level and map. A missing file is the ordinary case
// and is not logged; an unreadable or mismatched one is deleted, so the next finished run is kept
// whatever its score.
bool GhostRun::LoadKept(const std::string& level, const std::string& mapHash, GhostTrack& out) {
    const fs::path file = FileFor(level);
    std::error_code ec;
    if (!fs::exists(file, ec)) return false;
    nlohmann::json j;
    std::string error;
    bool read = false;
    try {
        read = engine::ReadJsonFile(file, j, error) && GhostTrack::FromJson(j, out, error);
    } catch (const std::exception& e) {  // a number past a double's range, say
        error = e.what();
    }
    if (!read) {
        engine::Log::Warning("The best run of " + level + " cannot be read (" + error + "); it is set aside");
        fs::remove(file, ec);
        return false;
    }
    if (out.level != level || out.mapHash != mapHash || mapHash.empty()) {
        // Made on another version of the level: it would run through walls now.
        engine::Log::Info("The best run of " + level + " was made on another map; it is dropped");
        fs::remove(file, ec);
        return false;
    }
    return true;
}

// ---- during the run --------------------------------------------------------------------------

CharacterControllerScript* GhostRun::Controller() {
    // Looked up again as long as the reference is empty, so callers must expect null until a
    // controller exists.
    if (!controller_)
        if (auto* found = CharacterControllerScript::Find())
            controller_ = found->SelfRef<CharacterControllerScript>();
    return controller_.get();
}

void GhostRun::Update() {
    // The options can change in the middle of a run; comparing the change counter avoids loading
    // them every frame.
    if (begun_ && seenChanges_ != AssistOptions::Changes()) ApplyOption();
    if (!playback_ || !begun_ || ended_) return;
    // The kept touches at the physics steps they were made at.
    CharacterControllerScript* controller = Controller();
    // One frame may cover several physics steps, so all touches now due are handed over, in order.
    // With steps_ at 122, touches at 120 and 122 both go out and one at 123 waits.
    while (controller && nextTouch_ < keptTrack_.touches.size() &&
           keptTrack_.touches[nextTouch_].step <= steps_)
        controller->PlaybackTouch(keptTrack_.touches[nextTouch_++].down);
}

void GhostRun::FixedUpdate() {
    if (begun_ && !ended_) ++steps_;
}

void GhostRun::LateUpdate() {
    CharacterControllerScript* controller = Controller();
    if (!controller) return;
    if (!begun_) {
        // Time, steps and samples count from the first frame in which the run is seen as started,
        // so waiting beforehand does not shift the ghost against the player.
        if (!controller->runStarted()) return;
        BeginRun(*controller);
    }
    const float now = static_cast<float>(engine::Time::time() - startTime_);
    // The small tolerance keeps a frame that falls short of the interval by rounding alone from
    // delaying the sample by another frame.
    if (!ended_ && now - lastSample_ >= sampleInterval - 1e-4f) Sample(*controller);
    MoveGhost(now);
}

void GhostRun::LevelStarting(const std::string& levelObject) {
    recording_ = GhostTrack{};
    recording_.level = LevelName(GameManager::selectedStage, GameManager::currentlevelNum);
    recording_.mapHash = HashOfLevelMap(levelObject).hash;
    kept_ = LoadKept(recording_.level, recording_.mapHash, keptTrack_);
    playback_ = GameManager::watchBestRun && kept_;
    // Cleared even if no run was kept, so one request to watch serves one level start.
    GameManager::watchBestRun = false;
    // The kept state has to be restored before the level draws its random numbers, or the replayed
    // touches would meet a different course.
    if (playback_ && !engine::Random::SetState(keptTrack_.randomState))
        engine::Log::Warning("The best run of " + recording_.level +
                             " kept no random state; it may play out otherwise");
    // Read after the restore above and before the run, so it is the state this level starts from.
    recording_.randomState = engine::Random::State();
}

void GhostRun::BeginRun(CharacterControllerScript& controller) {
    begun_ = true;
    startTime_ = engine::Time::time();
    steps_ = 0;
    nextTouch_ = 0;
    character_ = controller.currentCharacter;
    auto* anim = character_ ? character_->GetComponent<engine::Animator>() : nullptr;
    characterAnim_ = anim ? anim->SelfRef<engine::Animator>() : engine::Ref<engine::Animator>();
    if (character_) recording_.character = character_->name;
    if (HudPanel* hud = controller.hud.get(); hud && playback_) hud->ShowGhostLabel("Best run");
    // Comes last because building the ghost needs character_ and characterAnim_, set above.
    ApplyOption();
}

void GhostRun::ApplyOption() {
    seenChanges_ = AssistOptions::Changes();
    optionOn_ = AssistOptions::Load().ghost;
    // No ghost in a playback, where the character already repeats the kept run. The ghost is built
    // the first time it is wanted and afterwards only switched on and off.
    const bool wanted = optionOn_ && kept_ && character_ && !playback_;
    if (wanted && !ghostObject_) BuildGhost(*character_);
    if (ghostObject_) ghostObject_->SetActive(wanted);
    auto* controller = Controller();
    if (HudPanel* hud = controller ? controller->hud.get() : nullptr)
        if (!wanted && !playback_) hud->ShowGhostScore(-1);
}

void GhostRun::Sample(const CharacterControllerScript& controller) {
    engine::GameObject* c = character_.get();
    if (!c) return;
    lastSample_ = engine::Time::time() - startTime_;
    GhostTrack::Sample s;
    s.time = static_cast<float>(lastSample_);
    const engine::Vec3 p = c->transform().Position();
    const engine::Vec3 scale = c->transform().LocalScale();
    s.x = p.x;
    s.y = p.y;
    s.scaleX = scale.x;
    s.scaleY = scale.y;
    s.score = controller.score;
    if (engine::Animator* anim = characterAnim_.get()) {
        const std::string& name = anim->GetCurrentStateName();
        // Samples store a state as its index in a list of names that grows on first use: with
        // "Run" and "Jump" listed, a new "Slide" is appended and gets 2.
        auto it = std::find(recording_.states.begin(), recording_.states.end(), name);
        if (it == recording_.states.end()) it = recording_.states.insert(recording_.states.end(), name);
        s.state = static_cast<int>(it - recording_.states.begin());
        const float phase = anim->GetNormalizedTime();
        // Keeps the share of the current loop: 3.25 loops become 0.25.
        s.phase = phase - std::floor(phase);
    } else {
        // Without an animator the list still needs an entry, since FromJson refuses samples whose
        // state is not in it.
        if (recording_.states.empty()) recording_.states.push_back("");
    }
    recording_.samples.push_back(s);
}

void GhostRun::NoteTouch(bool down) {
    // Stamped with the same step count that Update compares against in a playback. Touches during
    // a playback are not noted, as its recording is never saved.
    if (begun_ && !ended_ && !playback_) recording_.touches.push_back({steps_, down});
}

// ---- the ghost -------------------------------------------------------------------------------

namespace {

// Copies the visible parts under `from` to new objects under `to`, named and placed alike, so
// the character's animation clips pose the copy by the same paths.
void CopyParts(const engine::Transform& from, engine::Transform& to, float alpha, int orderOffset) {
    for (engine::Transform* child : from.Children()) {
        engine::GameObject& source = child->gameObject();
        if (!source.activeSelf()) continue;  // the hit face, effects that are off
        auto* part = source.GetComponent<engine::SpriteMeshPart>();
        const bool holdsParts = !child->Children().empty();
        // An object with no sprite is still copied if it has children, because the clips find
        // parts by path and a missing link would break it. An inactive object is left out with
        // everything below it.
        if (!part && !holdsParts) continue;
        engine::GameObject& copy = engine::Engine::Get().CreateObject(source.name, &to);
        copy.transform().SetLocalPosition(child->LocalPosition());
        copy.transform().SetLocalRotation(child->LocalRotation());
        copy.transform().SetLocalScale(child->LocalScale());
        if (part) {
            auto& ghostPart = copy.AddComponent<engine::SpriteMeshPart>();
            ghostPart.sprite = part->sprite;
            ghostPart.sortingLayerName = part->sortingLayerName;
            ghostPart.sortingOrder = part->sortingOrder + orderOffset;
            ghostPart.flipX = part->flipX;
            ghostPart.flipY = part->flipY;
            ghostPart.color = {0.78f, 0.9f, 1.0f, alpha};  // a cool tint reads as a ghost on every stage
        }
        CopyParts(*child, copy.transform(), alpha, orderOffset);
    }
}

}  // namespace

void GhostRun::BuildGhost(engine::GameObject& character) {
    engine::GameObject& ghost = engine::Engine::Get().CreateObject("Ghost");
    ghostObject_ = ghost.SelfRef();
    for (const char* group : {"Rig", "Faces"})
        if (engine::Transform* parts = character.transform().Find(group)) {
            engine::GameObject& copy = engine::Engine::Get().CreateObject(group, &ghost.transform());
            copy.transform().SetLocalPosition(parts->LocalPosition());
            copy.transform().SetLocalScale(parts->LocalScale());
            CopyParts(*parts, copy.transform(), alpha, sortingOrderOffset);
        }
    // The character's clips, without its transitions: the ghost plays the states it is told.
    if (engine::Animator* source = characterAnim_.get(); source && source->controller) {
        // A copy of its own, because clearing the transitions on the shared controller would take
        // them from the running character too.
        auto controller = std::make_shared<engine::AnimatorController>(*source->controller);
        controller->transitions.clear();
        auto& anim = ghost.AddComponent<engine::Animator>();
        anim.controller = controller;
        // The ghost's clock stands still; MoveGhost sets the phase from the track each frame.
        anim.speed = 0;
        ghostAnim_ = anim.SelfRef<engine::Animator>();
    }
    // Places the ghost at the first sample at once, so it does not appear at the origin.
    MoveGhost(0);
}

void GhostRun::MoveGhost(float time) {
    engine::GameObject* ghost = ghostObject_.get();
    if (!ghost || !ghost->activeSelf() || keptTrack_.samples.empty()) return;
    const GhostTrack::Sample s = keptTrack_.At(time);
    if (engine::Animator* anim = ghostAnim_.get()) {
        anim->Play(keptTrack_.states[static_cast<size_t>(s.state)], s.phase);
        anim->Advance(0);
    }
    // The track holds no depth, so the ghost takes the live character's z.
    ghost->transform().SetPosition({s.x, s.y, character_ ? character_->transform().Position().z : 0});
    ghost->transform().SetLocalScale({s.scaleX, s.scaleY, 1});
    auto* controller = Controller();
    if (HudPanel* hud = controller ? controller->hud.get() : nullptr) hud->ShowGhostScore(s.score);
}

// ---- the end of the run ----------------------------------------------------------------------

void GhostRun::RunFinished(int score) {
    if (!begun_ || ended_) return;
    // A last sample regardless of the interval, taken before ended_ is set, so the track reaches
    // the finish with the final pose.
    if (auto* controller = Controller()) Sample(*controller);
    ended_ = true;
    recording_.score = score;
    if (playback_) return EndPlayback();
    if (recording_.mapHash.empty() || recording_.samples.empty()) return;
    // An equal score keeps the older run: against a kept 500, another 500 is dropped and 501 is
    // saved.
    if (kept_ && keptTrack_.score >= score) return;  // only a better run replaces the kept one
    const fs::path file = FileFor(recording_.level);
    const std::string text = recording_.ToJson().dump();
    // The job captures the path and the finished text by value, so it does not depend on this
    // component still existing when it runs. It returns a completion only on failure, to log the
    // error.
    engine::WriteQueue::Shared().Post(
        "ghost " + recording_.level, [file, text]() -> engine::WriteQueue::Completion {
            std::error_code ec;
            fs::create_directories(file.parent_path(), ec);
            std::string error;
            if (WriteSaveFile(file, std::vector<std::uint8_t>(text.begin(), text.end()), error))
                return nullptr;
            return [error] { engine::Log::Warning("The best run could not be kept: " + error); };
        });
}

void GhostRun::RunFailed() {
    // A failed run is never saved, however high its score; a playback that fails leaves the level
    // just as one that finishes does.
    ended_ = true;
    if (playback_) EndPlayback();
}

void GhostRun::EndPlayback() {
    StartCoroutine(LeaveAfterPlayback());
}

engine::Task GhostRun::LeaveAfterPlayback() {
    // Waits in real time, so the pause does not stretch with a slowed game clock.
    co_await engine::WaitForSecondsRealtime{1.5f};
    if (auto* leave = gameObject().GetComponent<GoToNextSceneScript>()) leave->GoToNextScene();
}

}  // namespace game
