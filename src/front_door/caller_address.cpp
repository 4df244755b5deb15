#include "front_door/caller_address.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstring>
#include <string_view>

namespace sky::front_door {

namespace {

std::string shown(int family, const void* address, std::uint16_t port) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (::inet_ntop(family, address, text.data(), text.size()) == nullptr) {
        return {};
    }
    return std::string(text.data()) + " port " + std::to_string(port);
}

std::string fromSocket(const sockaddr_storage& peer) {
    if (peer.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(peer);
        return shown(AF_INET, &v4.sin_addr, ntohs(v4.sin_port));
    }
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(peer);
    // A socket listening on both families hands IPv4 callers over mapped.
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
        in_addr v4{};
        std::memcpy(&v4, v6.sin6_addr.s6_addr + 12, sizeof v4);
        return shown(AF_INET, &v4, ntohs(v6.sin6_port));
    }
    return shown(AF_INET6, &v6.sin6_addr, ntohs(v6.sin6_port));
}

// "ADDRESS PORT", the address one an address family knows and the port a
// whole number from 1 to 65535 written plainly.
std::string fromVariable(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        return {};
    }
    const std::string address(text.substr(0, blank));
    const std::string_view port = text.substr(blank + 1);
    if (port.empty() || port.size() > 5 || port.front() == '0' ||
        port.find_first_not_of("0123456789") != std::string_view::npos) {
        return {};
    }
    int number = 0;
    for (const char c : port) {
        number = number * 10 + (c - '0');
    }
    std::array<unsigned char, sizeof(in6_addr)> parsed{};
    for (const int family : {AF_INET, AF_INET6}) {
        if (number <= 65535 && ::inet_pton(family, address.c_str(), parsed.data()) == 1) {
            return shown(family, parsed.data(), static_cast<std::uint16_t>(number));
        }
    }
    return {};
}

}  // namespace

std::string callerAddress(int fd, const char* handedOver) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
        (peer.ss_family == AF_INET || peer.ss_family == AF_INET6)) {
        return fromSocket(peer);
    }
    // A socket pair's peer has no name: only there may a gateway speak for
    // the caller. A pipe or a terminal is no gateway's.
    sockaddr_storage self{};
    size = sizeof self;
    if (handedOver == nullptr || ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &size) != 0 ||
        self.ss_family != AF_UNIX) {
        return {};
    }
    return fromVariable(handedOver);
}

std::string fromWhere(const std::string& address) {
    return address.empty() ? "from an unknown address" : "from " + address;
}

}  // namespace sky::front_door
