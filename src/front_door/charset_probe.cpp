#include "front_door/charset_probe.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace sky::front_door {

namespace {

using Clock = std::chrono::steady_clock;

// A number of at most four digits at `at`, moved past it.
std::optional<int> number(std::string_view bytes, std::size_t& at) {
    int value = 0;
    const std::size_t start = at;
    while (at < bytes.size() && at - start < 4 && bytes[at] >= '0' && bytes[at] <= '9') {
        value = value * 10 + (bytes[at++] - '0');
    }
    return at == start ? std::nullopt : std::optional<int>(value);
}

bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::write(fd, bytes.data(), bytes.size());
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// What `fd` has within `millis` (none: only what is there now), appended;
// false at its end or an error.
bool readSome(int fd, std::string& into, int millis) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, millis);
    if (polled <= 0) {
        return polled == 0 || errno == EINTR;
    }
    std::array<char, 256> buffer{};
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got <= 0) {
        return got < 0 && errno == EINTR;
    }
    into.append(buffer.data(), static_cast<std::size_t>(got));
    return true;
}

}  // namespace

std::optional<int> reportedColumn(std::string_view bytes) {
    for (std::size_t start = bytes.find("\x1b["); start != std::string_view::npos;
         start = bytes.find("\x1b[", start + 1)) {
        std::size_t at = start + 2;
        if (!number(bytes, at) || at >= bytes.size() || bytes[at] != ';') {
            continue;
        }
        ++at;
        const auto column = number(bytes, at);
        if (column && at < bytes.size() && bytes[at] == 'R') {
            return column;
        }
    }
    return std::nullopt;
}

terminal::LineCharset probeCharset(int in, int out, std::chrono::milliseconds patience) {
    if (!sendAll(out, probeAsk)) {
        return terminal::LineCharset::Cp437;
    }
    const auto until = Clock::now() + patience;
    std::string answer;
    std::optional<int> column;
    for (bool open = true; open && !column;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) {
            break;
        }
        open = readSome(in, answer, static_cast<int>(left));
        column = reportedColumn(answer);
    }
    sendAll(out, probeClear);
    // Keys typed meanwhile, a report come late, the telnet client's
    // answers: none of it is for the door.
    for (std::size_t had = answer.size() + 1; had != answer.size();) {
        had = answer.size();
        if (!readSome(in, answer, 0)) {
            break;
        }
    }
    return column == 2 ? terminal::LineCharset::Utf8 : terminal::LineCharset::Cp437;
}

}  // namespace sky::front_door
