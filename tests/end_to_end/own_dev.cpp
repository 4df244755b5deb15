#include "end_to_end/own_dev.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>

#include "end_to_end/front_end.hpp"
#include "end_to_end/private_mounts.hpp"

namespace sky::testing {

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

}  // namespace sky::testing
