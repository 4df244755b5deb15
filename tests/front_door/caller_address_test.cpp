// Who called, from the connection itself, and from a gateway's word only
// where the connection cannot tell.
#include "front_door/caller_address.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sky::front_door {
namespace {

// A connection over loopback: the accepted end, and the caller's port.
struct Connection {
    int accepted = -1;
    int caller = -1;
    std::uint16_t port = 0;
    ~Connection() {
        for (const int fd : {accepted, caller}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
};

void connect(int family, Connection& c) {
    const int listener = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_storage address{};
    socklen_t size = 0;
    if (family == AF_INET) {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        size = sizeof v4;
    } else {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        size = sizeof v6;
    }
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0) {
        ::close(listener);
        GTEST_SKIP() << "no loopback of this family here";
    }
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    c.caller = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(c.caller, reinterpret_cast<sockaddr*>(&address), size), 0);
    c.accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    sockaddr_storage own{};
    socklen_t ownSize = sizeof own;
    ASSERT_EQ(::getsockname(c.caller, reinterpret_cast<sockaddr*>(&own), &ownSize), 0);
    c.port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(own).sin_port
                                     : reinterpret_cast<sockaddr_in6&>(own).sin6_port);
}

TEST(CallerAddress, IsThePeerOfTheConnectionWhateverAGatewaySays) {
    for (const int family : {AF_INET, AF_INET6}) {
        SCOPED_TRACE(family == AF_INET ? "IPv4" : "IPv6");
        Connection c;
        ASSERT_NO_FATAL_FAILURE(connect(family, c));
        if (c.accepted < 0) {
            continue;  // skipped
        }
        const std::string loopback = family == AF_INET ? "127.0.0.1" : "::1";
        EXPECT_EQ(callerAddress(c.accepted, "203.0.113.5 51234"),
                  loopback + " port " + std::to_string(c.port));
    }
}

TEST(CallerAddress, IsAGatewaysWordOnASocketPairWhenItNamesAnAddressAndAPort) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const struct {
        const char* handedOver;
        const char* address;
    } cases[] = {
        {"203.0.113.5 51234", "203.0.113.5 port 51234"},
        {"2001:db8::7 4000", "2001:db8::7 port 4000"},
        {nullptr, ""},
        {"203.0.113.5", ""},
        {"203.0.113.5 0", ""},
        {"203.0.113.5 65536", ""},
        {"203.0.113.5 080", ""},
        {"host.example 23", ""},
        {"203.0.113.5 23 more", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handedOver == nullptr ? "unset" : c.handedOver);
        EXPECT_EQ(callerAddress(pair[0], c.handedOver), c.address);
    }
    ::close(pair[0]);
    ::close(pair[1]);
    // A pipe is no gateway's line.
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    EXPECT_EQ(callerAddress(pipe[0], "203.0.113.5 51234"), "");
    ::close(pipe[0]);
    ::close(pipe[1]);
}

}  // namespace
}  // namespace sky::front_door
