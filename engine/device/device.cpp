/*
 * Keeps the process-wide device settings in one state object behind a mutex, and answers from it
 * or from the system. Reachability and the data folder are worked out when asked for and then
 * cached, while links are checked before they are recorded or handed to SDL. The mutex is not
 * recursive, so a method that calls another locking method first releases it. The quit request is
 * a separate atomic and needs no lock.
 */
#include "engine/device/device.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "engine/core/log.h"
#include "engine/device/network_probe.h"

namespace engine {
namespace {

constexpr std::string_view appFolderName = "BrambleDash";
constexpr std::chrono::seconds reachabilityCacheTime{1};
constexpr std::size_t longestURL = 8192;

// probed and probedAt belong together: the time means something only while probed holds a value.
struct DeviceState {
    std::mutex mutex;
    std::optional<NetworkReachability> reachabilityOverride;
    std::optional<NetworkReachability> probed;
    std::chrono::steady_clock::time_point probedAt;
    bool recordLinksOnly = true;
    std::string lastOpenedURL;
    bool screenAwake = true;
    std::filesystem::path dataFolderSetting;
    std::filesystem::path dataFolder;  // resolved and created; empty until first use
    bool dataFolderKept = true;
};

DeviceState& State() {
    // Built on first use, so it is ready even for calls made while other globals are being set up.
    static DeviceState state;
    return state;
}

std::atomic<bool> quitRequested{false};

std::string Lower(std::string_view text) {
    std::string out(text);
    // Takes unsigned char because std::tolower is undefined for negative values, which a plain
    // char may hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

/// Why `url` may not be opened, or "" if it may: only well-formed http, https and market links.
std::string RefusalReason(std::string_view url) {
    if (url.empty()) return "empty link";
    if (url.size() > longestURL) return "link too long";
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return "control character or space in link";
    }
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), then ':'
    std::size_t colon = 0;
    // Stops at the first colon, or at the end of the text if there is none; the check after the
    // loop refuses that case and an empty scheme such as ":x".
    while (colon < url.size() && url[colon] != ':') {
        const unsigned char c = static_cast<unsigned char>(url[colon]);
        const bool ok =
            std::isalpha(c) || (colon > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return "no scheme";
        ++colon;
    }
    if (colon == 0 || colon == url.size()) return "no scheme";
    const std::string scheme = Lower(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/') return "no host";
        return "";
    }
    if (scheme == "market") return rest.empty() ? "nothing after the scheme" : "";
    return "scheme '" + scheme + "' is not allowed";
}

// Tries XDG_DATA_HOME, then HOME, then the user's passwd entry, and last the working folder. An
// empty variable counts as unset. Only the path is chosen here; PersistentDataPath creates it.
std::filesystem::path DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        // Relative values are invalid and ignored, as the base-directory rules say.
        if (std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / appFolderName;
    }
    std::filesystem::path home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    }
    if (home.empty()) {
        Log::Warning("Device: no home folder; keeping data in the working folder");
        return std::filesystem::current_path() / appFolderName;
    }
    return home / ".local" / "share" / appFolderName;
}

}  // namespace

NetworkReachability Device::Reachability() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // An override wins over the cache and skips the probe.
    if (s.reachabilityOverride) return *s.reachabilityOverride;
    const auto now = std::chrono::steady_clock::now();
    // The steady clock keeps the age right when the system time is changed. After a probe at 10.0
    // s, a call at 10.4 s reuses the answer and one at 11.0 s probes again. The lock is held
    // throughout, so threads arriving together share one probe.
    if (!s.probed || now - s.probedAt >= reachabilityCacheTime) {
        s.probed = SystemHasDefaultRoute() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                           : NetworkReachability::NotReachable;
        s.probedAt = now;
    }
    return *s.probed;
}

void Device::SetReachabilityOverride(NetworkReachability reachability) {
    std::lock_guard lock(State().mutex);
    State().reachabilityOverride = reachability;
}

void Device::ClearReachabilityOverride() {
    std::lock_guard lock(State().mutex);
    // A probe cached earlier is kept, so the next answer may come from it if it is under a second
    // old.
    State().reachabilityOverride.reset();
}

std::optional<NetworkReachability> Device::ParseNetworkOption(std::string_view value) {
    if (value == "none") return NetworkReachability::NotReachable;
    if (value == "wifi") return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (value == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
    return std::nullopt;
}

bool Device::OpenURL(std::string_view url) {
    if (const std::string reason = RefusalReason(url); !reason.empty()) {
        // The link may come from content: show it on one line, without control characters.
        std::string shown(url.substr(0, 200));
        std::replace_if(
            shown.begin(), shown.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }, '?');
        Log::Warning("Device: refused to open link '" + shown + "': " + reason);
        return false;
    }
    auto& s = State();
    bool recordOnly = false;
    {
        std::lock_guard lock(s.mutex);
        // Stored before SDL is asked, so the link is remembered even if opening it then fails.
        s.lastOpenedURL = url;
        // Copied out so that logging and the SDL call run without the lock.
        recordOnly = s.recordLinksOnly;
    }
    if (recordOnly) {
        Log::Info("Device: recorded link " + std::string(url));
        return true;
    }
    // SDL hands the link to the system's handler as one argument; no shell is involved.
    const std::string copy(url);
    // SDL needs a terminated string, which a string_view does not promise, hence the copy. Zero
    // means success.
    if (SDL_OpenURL(copy.c_str()) != 0) {
        Log::Error("Device: could not open link " + copy + ": " + SDL_GetError());
        return false;
    }
    return true;
}

void Device::SetRecordLinksOnly(bool recordOnly) {
    std::lock_guard lock(State().mutex);
    State().recordLinksOnly = recordOnly;
}

std::string Device::LastOpenedURL() {
    std::lock_guard lock(State().mutex);
    return State().lastOpenedURL;
}

void Device::RequestQuit() {
    quitRequested.store(true);
}

bool Device::QuitRequested() {
    return quitRequested.load();
}

void Device::KeepScreenAwake(bool awake) {
    {
        std::lock_guard lock(State().mutex);
        State().screenAwake = awake;
    }
    // Called after the lock is released, because ScreenKeptAwake takes the same mutex.
    ApplyScreenAwake();
}

bool Device::ScreenKeptAwake() {
    std::lock_guard lock(State().mutex);
    return State().screenAwake;
}

void Device::ApplyScreenAwake() {
    // Before video starts there is nothing to apply to; the choice stays stored for a later call.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (ScreenKeptAwake()) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

std::filesystem::path Device::PersistentDataPath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Once a folder has been created, its path is returned without touching the disk again.
    if (!s.dataFolder.empty()) return s.dataFolder;
    std::filesystem::path folder = s.dataFolderSetting.empty() ? DefaultDataFolder() : s.dataFolderSetting;
    std::error_code ec;
    folder = std::filesystem::absolute(folder, ec).lexically_normal();
    std::filesystem::create_directories(folder, ec);
    // A folder that already exists is no error for create_directories, so a second run passes
    // here. The extra check makes sure the path really is a folder.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        Log::Error("Device: could not create the data folder '" + folder.string() + "'");
        return folder;  // not kept: the next call tries again
    }
    s.dataFolder = folder;
    return folder;
}

void Device::SetPersistentDataPath(const std::filesystem::path& folder) {
    std::lock_guard lock(State().mutex);
    State().dataFolderSetting = folder;
    // Drops the resolved path, so the next PersistentDataPath call resolves and creates the new
    // one. Files in the old folder are not moved.
    State().dataFolder.clear();
}

void Device::SetDataFolderKept(bool kept) {
    std::lock_guard lock(State().mutex);
    // Only records the choice; PersistentDataPath gives the same folder either way.
    State().dataFolderKept = kept;
}

bool Device::DataFolderKept() {
    std::lock_guard lock(State().mutex);
    return State().dataFolderKept;
}

void Device::ResetForTests() {
    {
        std::lock_guard lock(State().mutex);
        auto& s = State();
        s.reachabilityOverride.reset();
        // Without this, a probe from one test could answer in the next within the cache time.
        s.probed.reset();
        s.recordLinksOnly = true;
        s.lastOpenedURL.clear();
        s.screenAwake = true;
        s.dataFolderSetting.clear();
        s.dataFolder.clear();
        s.dataFolderKept = true;
    }
    quitRequested.store(false);
}

}  // namespace engine
