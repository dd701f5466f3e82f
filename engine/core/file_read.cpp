#include "engine/core/file_read.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace engine {

bool ReadFileCapped(const std::filesystem::path& file, std::string& out, std::string& error,
                    std::size_t maxBytes) {
    out.clear();
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        error = file.string() + ": is a folder, not a file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be opened";
        return false;
    }
    // Read in blocks up to one byte past the cap, so a file of any size (or none: a pipe, a
    // device) costs at most the cap.
    char block[1 << 16];
    while (in && out.size() <= maxBytes) {
        const std::size_t want = std::min(sizeof block, maxBytes + 1 - out.size());
        in.read(block, static_cast<std::streamsize>(want));
        out.append(block, static_cast<std::size_t>(in.gcount()));
    }
    if (out.size() > maxBytes) {
        out.clear();
        error = file.string() + ": larger than " +
                (maxBytes >= (1u << 20) ? std::to_string(maxBytes >> 20) + " MB"
                                        : std::to_string(maxBytes) + " bytes") +
                ", not read";
        return false;
    }
    if (in.bad()) {
        out.clear();
        error = file.string() + ": cannot be read";
        return false;
    }
    return true;
}

}  // namespace engine
