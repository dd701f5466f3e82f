#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

/// While alive, files are opened with the permissions of an ordinary user, so that a test run as
/// root still meets "permission denied" (root reads and writes every file regardless of its mode).
/// Affects the calling thread's file access only; without root it changes nothing.
class AsOtherUser {
  public:
    /// The user and group whose permissions apply ("nobody" on Debian).
    static constexpr unsigned otherId = 65534;

    AsOtherUser() {
        if (::geteuid() != 0) return;
        ::setfsgid(otherId);
        ::setfsuid(otherId);
        switched = true;
    }
    ~AsOtherUser() {
        if (!switched) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    AsOtherUser(const AsOtherUser&) = delete;
    AsOtherUser& operator=(const AsOtherUser&) = delete;

    /// True if file permissions can be made to hold: not root, or root able to switch away.
    static bool PermissionsHold() {
        if (::geteuid() != 0) return true;
        ::setfsuid(otherId);
        const bool switched = static_cast<unsigned>(::setfsuid(static_cast<uid_t>(-1))) == otherId;
        ::setfsuid(0);
        return switched;
    }

  private:
    bool switched = false;
};
