/*
 * Forwards static calls to whichever store is bound, held as a plain atomic pointer that this code
 * does not own. Reads without a store quietly give defaults, while writes pass through
 * StoreForWrite, which warns once that they are dropped.
 */
#include "engine/prefs/prefs.h"

#include <atomic>

#include "engine/core/log.h"

namespace engine {
namespace {

std::atomic<PreferenceStore*> boundStore{nullptr};
std::atomic<bool> warnedUnbound{false};

/// The bound store for a write, or nullptr after warning once that writes are being dropped.
PreferenceStore* StoreForWrite(std::string_view key) {
    PreferenceStore* store = boundStore.load();
    // The exchange lets just one thread log the warning, even if several write at the same moment.
    if (!store && !warnedUnbound.exchange(true)) {
        Log::Warning("Preferences: no store bound; dropping the write to '" + std::string(key) +
                     "' and every later one");
    }
    return store;
}

}  // namespace

void Prefs::Bind(PreferenceStore* store) {
    boundStore.store(store);
    // Allows a new warning after each Bind, including one that unbinds.
    warnedUnbound.store(false);
}

PreferenceStore* Prefs::Bound() {
    return boundStore.load();
}

int Prefs::GetInt(std::string_view key) {
    // The pointer is loaded once, so the check and the call use the same store even if Bind runs
    // in between.
    PreferenceStore* store = boundStore.load();
    return store ? store->GetInt(key) : 0;
}

float Prefs::GetFloat(std::string_view key) {
    PreferenceStore* store = boundStore.load();
    return store ? store->GetFloat(key) : 0.0f;
}

std::string Prefs::GetString(std::string_view key) {
    PreferenceStore* store = boundStore.load();
    return store ? store->GetString(key) : std::string();
}

bool Prefs::HasKey(std::string_view key) {
    PreferenceStore* store = boundStore.load();
    return store && store->HasKey(key);
}

void Prefs::SetInt(std::string_view key, int value) {
    // The result is dropped here; callers can ask KeepsProgress instead.
    if (PreferenceStore* store = StoreForWrite(key)) store->SetInt(key, value);
}

void Prefs::SetFloat(std::string_view key, float value) {
    if (PreferenceStore* store = StoreForWrite(key)) store->SetFloat(key, value);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    if (PreferenceStore* store = StoreForWrite(key)) store->SetString(key, value);
}

void Prefs::DeleteKey(std::string_view key) {
    if (PreferenceStore* store = StoreForWrite(key)) store->DeleteKey(key);
}

bool Prefs::KeepsProgress() {
    PreferenceStore* store = boundStore.load();
    return store && store->KeepsProgress();
}

void Prefs::RetryWaitingWrites() {
    // Reads the pointer directly, since a retry without a store drops no value and needs no
    // warning.
    if (PreferenceStore* store = boundStore.load()) store->RetryWaitingWrites();
}

void Prefs::DeleteAll() {
    // The text only fills in the warning; it is not used as a key.
    if (PreferenceStore* store = StoreForWrite("every key")) store->DeleteAll();
}

}  // namespace engine
