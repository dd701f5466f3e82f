#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The place of `part` inside `where` for content messages: "file.json: states.run.clip" (the
/// first part follows the file name after a colon, later ones after dots).
inline std::string ContentPlace(const std::string& where, std::string_view part) {
    bool inFile = where.find(": ") != std::string::npos;
    return where + (inFile ? "." : ": ") + std::string(part);
}

}  // namespace engine
