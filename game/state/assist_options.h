#pragma once

#include <array>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace game {

/// What a player may switch on to make the game kinder to them, each kept in its own preference
/// key and remembered across starts. All are off on a new install; the ghost of the best run is
/// on until the player switches it off.
struct AssistOptions {
    /// Game speed in percent: 100 (normal), 90, 80 or 70.
    int speedPercent = 100;
    /// Power-up flashes, screen shakes and bright particles toned down.
    bool reducedFlashing = false;
    /// Honey pots and star coins carry a shape as well as their colour.
    bool shapes = false;
    /// The HUD's numbers drawn larger.
    bool largeHud = false;
    /// A translucent ghost runs the player's best run of the level beside them.
    bool ghost = true;

    /// The speeds a player steps through, fastest first.
    static constexpr std::array<int, 4> kSpeeds = {100, 90, 80, 70};

    /// The options as stored (anything unknown in a key reads as its default).
    static AssistOptions Load();
    /// Writes every option to its key, and counts a change (see Changes).
    void Save() const;
    /// How many times options were saved in this process: what shows an option reads it again
    /// when this moves, so a switch in the settings takes effect at once.
    static int Changes();
    /// The game-time factor of the chosen speed (1 to 0.7).
    float SpeedFactor() const { return static_cast<float>(speedPercent) / 100.0f; }
    /// The next speed after this one, wrapping from 70 back to 100.
    static int NextSpeed(int percent);
    /// True when the run is slowed (a finished run is marked as assisted).
    bool Slowed() const { return speedPercent < 100; }
    /// The options as the run report shows them: the ones switched on, by name.
    nlohmann::json ReportJson() const;
};

namespace keys {
inline constexpr std::string_view AssistSpeed = "AssistSpeed";  ///< int: game speed in percent
inline constexpr std::string_view AssistReducedFlashing = "AssistReducedFlashing";  ///< int: 1 = on
inline constexpr std::string_view AssistShapes = "AssistShapes";                    ///< int: 1 = on
inline constexpr std::string_view AssistLargeHud = "AssistLargeHud";                ///< int: 1 = on
inline constexpr std::string_view GhostOff = "GhostOff";                            ///< int: 1 = no ghost
}  // namespace keys

}  // namespace game
