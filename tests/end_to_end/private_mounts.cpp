#include "end_to_end/private_mounts.hpp"

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sky::testing {

namespace {

// `what`, and the reason the system gave.
std::string failed(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// A chroot's root is no mount point, which a mount namespace cannot make
// private: how to give it one, when that is the trouble.
std::string chrootHint() {
    if (errno != EINVAL) {
        return {};
    }
    return " (in a chroot, / must be a mount point: bind-mount the chroot onto itself before entering it, "
           "mount --bind DIR DIR, or do that in a namespace of its own, unshare -m, and chroot from there)";
}

bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close() may change errno, which failed() reads later for its message.
    const int error = errno;
    ::close(fd);
    errno = error;
    return whole;
}

std::string probe() {
    std::string where = (std::filesystem::temp_directory_path() / "sky-mounts-XXXXXX").string();
    if (::mkdtemp(where.data()) == nullptr) {
        return failed("no private mounts probed: making " + where);
    }
    const ChildOutcome outcome = inChild([&]() -> std::string {
        if (std::string refused = enterPrivateMounts(); !refused.empty()) {
            return refused;
        }
        if (::mount("none", where.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return failed("mounting a tmpfs in them");
        }
        return {};
    });
    ::rmdir(where.c_str());
    return outcome.report.empty() ? std::string() : "no private mounts here: " + outcome.report;
}

}  // namespace

std::string enterPrivateMounts() {
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    if (user == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            return failed("unshare(CLONE_NEWNS) as root");
        }
    } else {
        const std::string who = "uid " + std::to_string(user);
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return failed("unshare(CLONE_NEWUSER | CLONE_NEWNS) as " + who);
        }
        if (!writeText("/proc/self/setgroups", "deny") ||
            !writeText("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
            !writeText("/proc/self/gid_map", "0 " + std::to_string(group) + " 1")) {
            return failed("mapping " + who + " to root in the new user namespace");
        }
    }
    // Else a mount made here could spread back to the machine's own mounts.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return failed("making the new mount namespace private") + chrootHint();
    }
    return {};
}

std::vector<std::string> unshareOptions() {
    std::vector<std::string> options{"--mount", "--propagation", "private"};
    if (::geteuid() != 0) {
        options.insert(options.begin(), {"--user", "--map-root-user"});
    }
    return options;
}

const std::string& privateMountsRefused() {
    // Runs the probe at the first call only; a refusal is kept just like a success.
    static const std::string refused = probe();
    return refused;
}

}  // namespace sky::testing
