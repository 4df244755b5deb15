// What every command of the sysop's tool is given: the door's files, the
// two streams, how its terminal shows text, and today as the door counts it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "admin/file_places.hpp"
#include "base/endings.hpp"
#include "platform/charset.hpp"

namespace sky::admin {

struct Tool {
    DoorFiles files;
    std::ostream& out;
    // Messages, and the name of the program before each.
    std::ostream& err;
    platform::Charset charset = platform::Charset::Ascii;
    // Standard output is a terminal: colours for a screen.
    bool colours = false;
    // The local date as a day number.
    std::int64_t today = 0;

    // "skyhol-admin: " and the message on its own line.
    void complain(std::string_view message) const;
};

// A command that cannot go on: the message says what and why.
struct Failure {
    std::string message;
};

// Why a file operation failed, in the system's words where it has them.
std::string reasonOf(const ProgramError& error);

// `operation`, its file errors made Failures: "cannot read PATH: REASON".
template <class Operation>
auto onFile(std::string_view doing, const std::string& path, Operation&& operation) {
    try {
        return operation();
    } catch (const ProgramError& error) {
        throw Failure{std::string(doing) + " " + path + ": " + reasonOf(error)};
    }
}

// Exit statuses.
inline constexpr int succeeded = 0;
inline constexpr int failed = 1;
inline constexpr int misused = 2;

}  // namespace sky::admin
