#include "end_to_end/private_mounts.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "end_to_end/front_end.hpp"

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

const char* const ownDevScript = R"(set -e
mnt=$0 device=$1 log=$2 scratch=$3
shift 3
host=$(mktemp -d "$scratch/host-dev.XXXXXX")
"$mnt" --rbind /dev "$host"
"$mnt" -t tmpfs -o mode=755 none /dev
for node in null zero full random urandom tty ptmx; do
    [ -e "$host/$node" ] || continue
    touch "/dev/$node"
    "$mnt" --bind "$host/$node" "/dev/$node"
done
mkdir /dev/pts
"$mnt" --rbind "$host/pts" /dev/pts
touch /dev/log
"$mnt" --bind "$log" /dev/log
if [ -n "$device" ]; then
    touch /dev/ttyS0
    "$mnt" --bind "$device" /dev/ttyS0
fi
exec "$@")";

std::vector<std::string> withOwnDev(const std::string& logSocket, const std::string& scratch,
                                    const std::vector<std::string>& command, const std::string& device) {
    const Tools tools = findTools({"unshare", "mount", "sh"});
    if (!tools.missing.empty()) {
        return {};
    }
    std::vector<std::string> words = {tools["unshare"]};
    const std::vector<std::string> options = unshareOptions();
    words.insert(words.end(), options.begin(), options.end());
    words.insert(words.end(), {tools["sh"], "-c", ownDevScript, tools["mount"], device, logSocket, scratch});
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

SystemLogSocket::SystemLogSocket(const std::string& path)
    : fd_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bound_ = fd_ >= 0 && path.size() < sizeof address.sun_path &&
             ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             ::chmod(path.c_str(), 0666) == 0;
}

SystemLogSocket::~SystemLogSocket() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

const std::string& SystemLogSocket::received() {
    pollfd ready{fd_, POLLIN, 0};
    while (::poll(&ready, 1, 0) > 0) {
        std::array<char, 8192> datagram{};
        const ssize_t n = ::recv(fd_, datagram.data(), datagram.size(), 0);
        if (n <= 0) {
            break;
        }
        lines_.append(datagram.data(), static_cast<std::size_t>(n)).push_back('\n');
    }
    return lines_;
}

bool SystemLogSocket::waitFor(const std::string& text, std::chrono::seconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    std::size_t at = 0;
    while ((at = received().find(text, seen_)) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd ready{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            if ((at = received().find(text, seen_)) == std::string::npos) {
                return false;
            }
            break;
        }
    }
    seen_ = at + text.size();
    return true;
}

const std::string& privateMountsRefused() {
    static const std::string refused = probe();
    return refused;
}

}  // namespace sky::testing
