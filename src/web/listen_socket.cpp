#include "web/listen_socket.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace sky::web {

namespace {

// sd_listen_fds(3)'s protocol: the sockets from fd 3, for this process only.
int systemdSocket() {
    const char* pid = std::getenv("LISTEN_PID");
    const char* fds = std::getenv("LISTEN_FDS");
    if (pid == nullptr || fds == nullptr || std::strtol(pid, nullptr, 10) != ::getpid() ||
        std::strtol(fds, nullptr, 10) < 1) {
        return -1;
    }
    ::unsetenv("LISTEN_PID");
    ::unsetenv("LISTEN_FDS");
    ::unsetenv("LISTEN_FDNAMES");
    constexpr int first = 3;
    ::fcntl(first, F_SETFD, FD_CLOEXEC);
    return first;
}

}  // namespace

Listener openListener(const std::string& listen) {
    Listener listener;
    listener.fd = systemdSocket();
    if (listener.fd >= 0) {
        listener.fromSystemd = true;
        ::fcntl(listener.fd, F_SETFL, ::fcntl(listener.fd, F_GETFL) | O_NONBLOCK);
        return listener;
    }
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos || colon + 1 == listen.size()) {
        listener.error = "--listen=" + listen + " is not ADDR:PORT";
        return listener;
    }
    std::string host = listen.substr(0, colon);
    const std::string port = listen.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int status = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
        status != 0) {
        listener.error = "--listen=" + listen + ": " + ::gai_strerror(status);
        return listener;
    }
    const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 64) != 0) {
        listener.error = "cannot listen on " + listen + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        ::freeaddrinfo(found);
        return listener;
    }
    ::freeaddrinfo(found);
    listener.fd = fd;
    return listener;
}

}  // namespace sky::web
