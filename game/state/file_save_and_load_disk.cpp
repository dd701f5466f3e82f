#include "game/state/file_save_and_load_disk.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace game {
namespace {

namespace fs = std::filesystem;

std::string Errno(int code) {
    return std::strerror(code);
}

/// Closes a file descriptor when the scope ends.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

SaveFileBytes Unreadable(std::string problem) {
    return {SaveFileRead::Unreadable, {}, std::move(problem)};
}

bool IsPermission(int code) {
    return code == EACCES || code == EPERM;
}

/// A name no other save of any running copy uses: random, checked by the exclusive create.
std::string UniqueSuffix() {
    static std::mt19937_64 random{std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32)};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
    return text;
}

}  // namespace

SaveFileBytes ReadSaveFile(const fs::path& file, std::size_t maxBytes) {
    struct stat link {};
    if (::lstat(file.c_str(), &link) != 0) {
        const int code = errno;
        if (code == ENOENT) return {SaveFileRead::Missing, {}, {}};
        if (IsPermission(code)) return {SaveFileRead::NotPermitted, {}, Errno(code)};
        return Unreadable("cannot be looked at: " + Errno(code));
    }
    // Non-blocking, so that a pipe put at the path cannot hang the game.
    Fd in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (in.fd < 0) {
        const int code = errno;
        if (IsPermission(code)) return {SaveFileRead::NotPermitted, {}, Errno(code)};
        if (code == ENOENT) return Unreadable("is a link to nothing");
        return Unreadable("cannot be opened: " + Errno(code));
    }
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) return Unreadable("cannot be looked at: " + Errno(errno));
    if (!S_ISREG(info.st_mode)) return Unreadable(std::string("is ") + KindOf(info.st_mode));
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        return Unreadable("is " + std::to_string(info.st_size) + " bytes, more than any save file (" +
                          std::to_string(maxBytes) + ")");
    }
    SaveFileBytes out{SaveFileRead::Read, {}, {}};
    out.bytes.resize(maxBytes + 1);
    std::size_t done = 0;
    while (done < out.bytes.size()) {
        const ssize_t n = ::read(in.fd, out.bytes.data() + done, out.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Unreadable("cannot be read: " + Errno(errno));
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // The file grew while it was read.
    if (done > maxBytes) return Unreadable("is more than " + std::to_string(maxBytes) + " bytes");
    out.bytes.resize(done);
    return out;
}

std::string SaveTempPrefix(const fs::path& file) {
    return file.filename().string() + ".tmp-";
}

bool WriteSaveFile(const fs::path& file, const std::vector<std::uint8_t>& bytes, std::string& error) {
    // A fresh name each time: two copies of the game never write the same temporary file.
    bool nameTaken = true;
    for (int attempt = 0; attempt < 16 && nameTaken; ++attempt) {
        const fs::path temp = file.parent_path() / (SaveTempPrefix(file) + UniqueSuffix());
        if (WriteSaveFileVia(file, temp, bytes, error, nameTaken)) return true;
    }
    return false;
}

bool WriteSaveFileVia(const fs::path& file, const fs::path& temp, const std::vector<std::uint8_t>& bytes,
                      std::string& error, bool& nameTaken) {
    // Created exclusively: a link or a file planted at the name is never written through.
    Fd out{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    nameTaken = out.fd < 0 && errno == EEXIST;
    if (out.fd < 0) {
        error = "cannot create " + temp.string() + ": " + Errno(errno);
        return false;
    }
    // Held until the file is renamed or closed: tells the start-up clean-up that it is in use.
    ::flock(out.fd, LOCK_EX | LOCK_NB);
    auto fail = [&](const std::string& what) {
        error = what + " " + temp.string() + ": " + Errno(errno);
        ::unlink(temp.c_str());
        return false;
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(out.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("cannot write");
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(out.fd) != 0) return fail("cannot flush");
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        error = "cannot replace " + file.string() + ": " + Errno(code);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    Fd dir{::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
    return true;
}

int RemoveStaleSaveTemps(const fs::path& file) {
    const std::string prefix = SaveTempPrefix(file);
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        if (entry.filename().string().rfind(prefix, 0) != 0) continue;
        Fd temp{::open(entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
        if (temp.fd < 0) {
            // A link at one of our names was planted, not written by a save: the link goes, never
            // what it points to.
            struct stat link {};
            if (errno == ELOOP && ::lstat(entry.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
                ::unlink(entry.c_str()) == 0)
                ++removed;
            continue;
        }
        struct stat info {};
        if (::fstat(temp.fd, &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // Locked: a running copy of the game is saving through it right now.
        if (::flock(temp.fd, LOCK_EX | LOCK_NB) != 0) continue;
        struct stat now {};
        if (::lstat(entry.c_str(), &now) == 0 && now.st_ino == info.st_ino && now.st_dev == info.st_dev &&
            ::unlink(entry.c_str()) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace game
