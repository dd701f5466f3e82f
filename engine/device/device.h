#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// How the device can reach the internet.
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// Services of the device the game runs on: network reachability, opening links, quitting, keeping
/// the screen awake and the persistent data folder. Process-wide; safe to call from any thread.
class Device {
  public:
    Device() = delete;

    /// Current reachability: the override if one is set, else a local check (a default route through
    /// an interface that is up counts as local area network), cached for one second. Sends nothing.
    static NetworkReachability Reachability();
    /// Fixes what Reachability reports (the app's --network option); for runs and tests without a network.
    static void SetReachabilityOverride(NetworkReachability reachability);
    /// Goes back to checking the device.
    static void ClearReachabilityOverride();
    /// Reads a --network value: "none", "wifi" or "carrier"; nullopt for anything else.
    static std::optional<NetworkReachability> ParseNetworkOption(std::string_view value);

    /// Opens an http, https or market link with the system's handler (never through a shell). Any other
    /// link is refused with a log line. While links are only recorded, an accepted link is kept as the
    /// last opened one instead. Returns true if the link was accepted and handed on (or recorded).
    static bool OpenURL(std::string_view url);
    /// Switches between recording accepted links (the default: headless runs and tests) and opening them.
    static void SetRecordLinksOnly(bool recordOnly);
    /// The last link accepted by OpenURL, opened or recorded; "" before any.
    static std::string LastOpenedURL();

    /// Asks the app loop to end after the current frame.
    static void RequestQuit();
    /// True once RequestQuit was called; the app loop reads it each frame.
    static bool QuitRequested();

    /// Keeps the screen from dimming or locking while `awake`; applied now if video is up, and kept.
    static void KeepScreenAwake(bool awake);
    /// The last KeepScreenAwake choice (true before any, as SDL keeps the screen awake by default).
    static bool ScreenKeptAwake();
    /// Applies the kept choice to SDL; the app calls it once video has started.
    static void ApplyScreenAwake();

    /// The folder for preferences, the save file and the log: the one set by SetPersistentDataPath,
    /// else $XDG_DATA_HOME/BrambleDash, else $HOME/.local/share/BrambleDash. Created with its parents
    /// on first use; the answer stays the same for the rest of the run.
    static std::filesystem::path PersistentDataPath();
    /// Uses `folder` as the persistent data folder (the app's --data-dir); empty goes back to the default.
    static void SetPersistentDataPath(const std::filesystem::path& folder);
    /// Says whether what is written to the data folder outlives this run (true until told
    /// otherwise). False where the folder lives in memory only for this run: the browser build
    /// when the stored copy of the folder could not be read and so must not be written over.
    static void SetDataFolderKept(bool kept);
    /// The last SetDataFolderKept choice.
    static bool DataFolderKept();

    /// Puts every setting back as at start-up (no override, recording links, no quit, no data folder,
    /// a data folder that is kept).
    static void ResetForTests();
};

}  // namespace engine
