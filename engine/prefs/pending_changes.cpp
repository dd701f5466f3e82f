/*
 * Turns a set of unsaved preference changes into a small text file and back. Writing builds the
 * whole text in memory, puts it in a temporary file beside the target, and renames that over the
 * target once it is synced. Reading loads the file under a size cap and walks a cursor from the
 * header to the end line, adding one map entry per change line. Both directions must agree on the
 * line format: a kind letter added to the writer needs a matching case in the line parser, or the
 * next read reports the file as damaged.
 */
#include "engine/prefs/pending_changes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/core/file_read.h"

namespace engine {
namespace {

// The file: a header line, then one line per change, then an end line, so a cut file is told
// from a whole one. Keys and texts carry their length, so any bytes may be in them:
//
//     bramble-dash pending preferences 1
//     A                        every key removed first
//     I 10:TotalCoins 113      an int
//     F 10:Experience 0x1.5p-1 a float, exactly (hexadecimal)
//     S 5:stage 6:Hills0       a text
//     N 3:odd                  a value of another type
//     D 5:stage                the key removed
//     E
constexpr std::string_view kHeader = "bramble-dash pending preferences 1\n";
// 16 << 20 is 16,777,216 bytes, the cap passed to ReadFileCapped.
constexpr std::size_t kMaxBytes = std::size_t{16} << 20;

// The count is in bytes, not characters: "stage" becomes "5:stage", and a text in UTF-8 counts
// each byte of a multi-byte character.
void PutCounted(std::string& out, std::string_view text) {
    out += std::to_string(text.size());
    out += ':';
    out += text;
}

/// Reads the file's parts from the front of `rest`.
class Reader {
  public:
    explicit Reader(std::string_view text) : rest_(text) {}
    bool Literal(std::string_view what) {
        if (rest_.substr(0, what.size()) != what) return false;
        rest_.remove_prefix(what.size());
        return true;
    }
    // With "5:stage 6:Hills0" in front, from_chars stops at the colon with n = 5; "5:" and then
    // "stage" are dropped, leaving " 6:Hills0" for the next call.
    bool Counted(std::string& out) {
        std::size_t n = 0;
        auto [end, ec] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), n);
        // The end check must come before `*end`, as a file cut inside the number leaves no colon
        // to look at.
        if (ec != std::errc() || end == rest_.data() + rest_.size() || *end != ':') return false;
        rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()) + 1);
        if (n > rest_.size()) return false;
        out.assign(rest_.substr(0, n));
        rest_.remove_prefix(n);
        return true;
    }
    // The space or newline that ends the word stays in `rest_`, because ParseLine matches the
    // closing newline itself. A word with no such end counts as cut short.
    bool Word(std::string& out) {
        const auto end = rest_.find_first_of(" \n");
        if (end == std::string_view::npos || end == 0) return false;
        out.assign(rest_.substr(0, end));
        rest_.remove_prefix(end);
        return true;
    }
    // At the end of the text this gives '\0', which is no valid kind, so a file without its end
    // line fails in ParseLine instead of looping.
    char Next() {
        if (rest_.empty()) return '\0';
        const char c = rest_.front();
        rest_.remove_prefix(1);
        return c;
    }
    bool AtEnd() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

// Parses what follows the kind letter, through the newline. `value` stays empty for 'D' (key
// removed), while 'N' stores an engaged PreferenceValue holding monostate, so the two remain
// distinct in the map.
bool ParseLine(Reader& in, char kind, PendingChanges& out) {
    std::string key;
    if (!in.Literal(" ") || !in.Counted(key)) return false;
    std::optional<PreferenceValue> value;
    std::string word;
    switch (kind) {
        case 'I': {
            std::int64_t i = 0;
            if (!in.Literal(" ") || !in.Word(word)) return false;
            auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), i);
            // The number must fill the whole word: "113x" parses as 113 but leaves `end` short,
            // and the line is refused.
            if (ec != std::errc() || end != word.data() + word.size()) return false;
            value = i;
            break;
        }
        case 'F': {
            if (!in.Literal(" ") || !in.Word(word)) return false;
            char* end = nullptr;
            errno = 0;
            const double d = std::strtod(word.c_str(), &end);
            if (end != word.c_str() + word.size() || errno == ERANGE) return false;
            value = d;
            break;
        }
        case 'S': {
            std::string text;
            if (!in.Literal(" ") || !in.Counted(text)) return false;
            value = std::move(text);
            break;
        }
        case 'N':
            value = PreferenceValue{};
            break;
        case 'D':
            break;
        default:
            return false;
    }
    if (!in.Literal("\n")) return false;
    // Reached only after the whole line matched; a key that occurs twice keeps its later value.
    out.keys[key] = std::move(value);
    return true;
}

}  // namespace

std::filesystem::path PendingChangesPath(const std::filesystem::path& store) {
    std::filesystem::path file = store;
    file += ".pending";
    return file;
}

bool WritePendingChanges(const std::filesystem::path& file, const PendingChanges& changes,
                         std::string& error) {
    std::string text(kHeader);
    if (changes.deleteAll) text += "A\n";
    for (const auto& [key, value] : changes.keys) {
        if (!value) {
            text += "D ";
            PutCounted(text, key);
        } else if (const auto* i = std::get_if<std::int64_t>(&*value)) {
            text += "I ";
            PutCounted(text, key);
            text += ' ' + std::to_string(*i);
        } else if (const auto* d = std::get_if<double>(&*value)) {
            char number[64];
            // %a writes the double's binary value in hexadecimal, so strtod gets back the same
            // number without decimal rounding.
            std::snprintf(number, sizeof number, "%a", *d);
            text += "F ";
            PutCounted(text, key);
            text += ' ';
            text += number;
        } else if (const auto* s = std::get_if<std::string>(&*value)) {
            text += "S ";
            PutCounted(text, key);
            text += ' ';
            PutCounted(text, *s);
        } else {
            text += "N ";
            PutCounted(text, key);
        }
        text += '\n';
    }
    text += "E\n";

    // Whole or not at all: a new file, synced, then renamed over the old one.
    std::filesystem::path temp = file;
    temp += ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = temp.string() + ": " + std::strerror(errno);
        return false;
    }
    // write may take only part of the text, so the loop goes on from `done`; an interrupted call
    // is repeated, and any other failure leaves `done` short.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    const bool written = done == text.size() && ::fsync(fd) == 0;
    // Saved here since close may overwrite errno; a failed rename sets it afresh, hence the choice
    // in the message below.
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
        error = file.string() + ": " + std::strerror(written ? errno : savedErrno);
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable. This is best effort: failing to open or
    // sync it does not change the result.
    const int dir =
        ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

PendingRead ReadPendingChanges(const std::filesystem::path& file, PendingChanges& out, std::string& error) {
    out = {};
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present and goes on to
    // the read rather than giving None.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return PendingRead::None;
    std::string text;
    if (!ReadFileCapped(file, text, error, kMaxBytes)) return PendingRead::Damaged;
    Reader in(text);
    if (!in.Literal(kHeader)) {
        error = file.string() + ": not a file of pending preferences";
        return PendingRead::Damaged;
    }
    if (in.Literal("A\n")) out.deleteAll = true;
    for (;;) {
        const char kind = in.Next();
        // Bytes after the end line make this fail, and ParseLine then refuses 'E' as a kind, so
        // trailing data also means Damaged.
        if (kind == 'E' && in.Literal("\n") && in.AtEnd()) return PendingRead::Read;
        if (!ParseLine(in, kind, out)) {
            error = file.string() + ": cut short or damaged";
            // Drops the lines parsed so far, so the caller never gets part of a damaged file.
            out = {};
            return PendingRead::Damaged;
        }
    }
}

}  // namespace engine
