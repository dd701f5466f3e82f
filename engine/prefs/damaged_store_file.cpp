#include "engine/prefs/damaged_store_file.h"

#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {

// Every SQLite file starts with this magic, and no non-empty database is shorter than one 512-byte page.
constexpr char sqliteMagic[] = "SQLite format 3";
constexpr std::uintmax_t smallestPage = 512;

std::string Quoted(const std::filesystem::path& file) {
    return "'" + file.string() + "'";
}

}  // namespace

// True if `file` exists and plainly cannot be a database: a directory, or a non-empty file whose
// header is short or wrong. An empty file is a new database to SQLite and is left alone.
bool PlainlyNotADatabase(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) return false;
    if (status.type() == std::filesystem::file_type::directory) return true;
    if (status.type() != std::filesystem::file_type::regular) return false;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size == 0) return false;
    if (size < smallestPage) return true;
    char header[sizeof(sqliteMagic)] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(header, sizeof(header))) return false;  // unreadable: let SQLite report it
    return std::memcmp(header, sqliteMagic, sizeof(sqliteMagic)) != 0;
}

bool MoveDamagedFileAside(const std::filesystem::path& file) {
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path aside = file;
        aside += ".corrupt-" + std::to_string(n);
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
        std::filesystem::rename(file, aside, ec);
        if (ec) {
            Log::Error("Preferences: could not move " + Quoted(file) + " aside: " + ec.message());
            return false;
        }
        // The log and index beside it belong to the old file, never to the new store.
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path side = file;
            side += suffix;
            if (!std::filesystem::exists(std::filesystem::symlink_status(side, ec))) continue;
            std::filesystem::path sideAside = aside;
            sideAside += suffix;
            std::filesystem::rename(side, sideAside, ec);
            if (ec) {
                Log::Error("Preferences: could not move " + Quoted(side) + " aside: " + ec.message());
                return false;
            }
        }
        Log::Warning("Preferences: " + Quoted(file) + " is not a readable database; moved it to " +
                     Quoted(aside) + " and started a new store");
        return true;
    }
    Log::Error("Preferences: no free name to move " + Quoted(file) + " aside");
    return false;
}

}  // namespace engine
