#include "app/services.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/demo/demo_components.h"
#include "engine/ads/ad_network.h"
#include "engine/anim/register_anim.h"
#include "engine/audio/register_audio.h"
#include "engine/content/content_loader.h"
#include "engine/core/log.h"
#include "engine/core/run_report.h"
#include "engine/fx/fx_system.h"
#include "engine/fx/register_fx.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/register_physics.h"
#include "engine/render/register_render.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/ui.h"
#include "game/register_game.h"

namespace app {

void RegisterEverything() {
    engine::ContentLoader::RegisterTemplateLoader();
    engine::RegisterRenderComponents();
    engine::RegisterUiComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterAudioComponents();
    engine::RegisterFxComponents();
    engine::RegisterAnimComponents();
    game::RegisterGameComponents();
    RegisterDemoComponents();
}

Services::Services(engine::Engine& e, const Options& o) : engine_(e), options_(o) {
    // Input first, so every frame reads it before anything else.
    input_ = &engine::AddInputSystem(e, o.headless);
    engine::AddUiSystem(e);
    // The ad network after the interface, so a creative's button pressed this frame reports
    // at the start of the next.
    engine::ads::AddAdNetwork(
        e, engine::ads::AdNetworkSettings::FromJson(
               engine::ProjectSettings::Current().raw.value("ads", nlohmann::json::object())));
    engine::AddPhysicsSystem(e);
    engine::AddTweenSystem(e);
    engine::AddFxSystem(e);
    // The sound device opens once the first frame is on screen.
    engine::AddAudioSystem(e, o.headless, true);
    engine::RendererOptions ro;
    ro.headless = o.headless;
    renderer_ = &engine::AddRenderSystem(e, ro);
    if (!renderer_->ok()) {
        engine::Log::Error("cannot start drawing: " + renderer_->error());
        ok_ = false;
        return;
    }
    if (!o.input.empty()) {
        std::string error;
        if (!script_.Load(o.input, error)) {
            engine::Log::Error(error);
            ok_ = false;
        }
    }
    if (!o.record.empty()) recorder_.Attach(*input_, &frame_);
}

std::string Services::PrepareLevel(const std::string& level) {
    return game::PrepareLevelFromCommandLine(level);
}

void Services::PrepareScene(const std::string& scene) {
    game::PrepareSceneFromCommandLine(scene);
}

void Services::BeforeFrame(long long frame, bool lastFrame) {
    frame_ = frame;
    NoteScene(frame);
    NoteLevel();
    if (input_) script_.Feed(frame, engine_.clock().unscaledTime, *input_);
    if (lastFrame && renderer_ && !options_.screenshot.empty()) renderer_->RequestCapture();
    if (renderer_ && options_.drawEvery > 0 && frame % options_.drawEvery == 0) renderer_->RequestDraw();
}

bool Services::RunIsOver(long long frame) {
    if (!options_.headless || options_.frames) return false;
    // A headless run without --frames goes on until the level's results or game-over buttons
    // have been up for a second, so a scripted run ends by itself; anything else stops at the cap.
    constexpr long long kCapFrames = 5 * 60 * 60;  // five minutes of game time
    if (frame >= kCapFrames) return true;
    const auto& sections = engine::RunReport::Sections();
    auto level = sections.find("level");
    // A level started anew (a replay, the next level) is watched from its start.
    std::string which = level != sections.end() ? level->value("level", std::string()) : std::string();
    auto played = sections.find("levels");
    if (played != sections.end()) which += "#" + std::to_string(played->size());
    if (which != levelName_) {
        levelName_ = which;
        popupFrame_ = readyFrame_ = -1;
        bestDistance_ = 0;
        progressFrame_ = frame;
    }
    bool popup = level != sections.end() &&
                 (level->value("completionPopUp", false) || level->value("gameOverPopUp", false));
    if (popup && popupFrame_ < 0) popupFrame_ = frame;
    if (popupFrame_ >= 0) {
        // The popup's chain plays to its buttons. With no scripted input left to press one, the
        // run ends a second after they can be pressed; a press leaves the scene (or a minute is up).
        auto results = level->find("results");
        bool ready = results != level->end() && results->value("buttonsInteractable", false) &&
                     !results->value("buttonPressed", false);
        if (ready && script_.Remaining() == 0) {
            if (readyFrame_ < 0) readyFrame_ = frame;
            return frame - readyFrame_ >= 60;
        }
        return frame - popupFrame_ >= 60 * 60;
    }
    // Nothing moves any more (a character stuck at an obstacle, a tutorial nobody closes):
    // ten seconds without progress end the run too.
    float distance = level != sections.end() ? level->value("distance", 0.0f) : 0.0f;
    // Scripted input still to come (a walk through the menus) counts as progress too.
    if (script_.Remaining() > 0) progressFrame_ = frame;
    if (distance > bestDistance_ + 0.5f) {
        bestDistance_ = distance;
        progressFrame_ = frame;
    }
    return frame - progressFrame_ >= 600;
}

void Services::NoteScene(long long frame) {
    const std::string& name = engine_.ActiveScene().name();
    if (name == sceneName_) return;
    sceneName_ = name;
    progressFrame_ = frame;  // a new scene is progress
    double time = engine_.clock().time;
    char when[64];
    std::snprintf(when, sizeof when, " at frame %lld, %.2f s", frame, time);
    engine::Log::Info("Scene \"" + name + "\" opened" + when);
    nlohmann::json& scenes = engine::RunReport::Section("scenes");
    if (!scenes.is_array()) scenes = nlohmann::json::array();
    scenes.push_back({{"scene", name}, {"frame", frame}, {"gameTime", time}});
}

void Services::NoteLevel() {
    // Only a recording, or a replay of one, needs the levels' maps.
    if (options_.record.empty() && !script_.header().contains("levels")) return;
    const auto& sections = engine::RunReport::Sections();
    auto level = sections.find("level");
    if (level == sections.end()) return;
    std::string which = level->value("level", std::string());
    auto played = sections.find("levels");
    std::string key = which + "#" + std::to_string(played != sections.end() ? played->size() : 0);
    if (which.empty() || key == levelSeen_) return;
    levelSeen_ = key;
    static const nlohmann::json kNone = nlohmann::json::object();
    auto levels = script_.header().find("levels");
    const nlohmann::json& recorded = levels != script_.header().end() ? *levels : kNone;
    if (options_.record.empty() && !recorded.contains(which)) return;
    LevelMap map = ActiveLevelMap();
    recorder_.NoteLevel(map);
    if (auto it = recorded.find(which); it != recorded.end() && it->is_string() && *it != map.hash)
        engine_.SetFatalError("the input " + options_.input + " was recorded on another version of level " +
                              which + " (map hash " + it->get<std::string>() + ", now " + map.hash +
                              "): not replayed; record it again");
}

void Services::AfterRun(long long) {}

bool Services::Screenshot(const std::string& file) {
    return renderer_ && renderer_->Screenshot(file);
}

}  // namespace app
