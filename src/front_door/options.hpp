// skyhol-node's command line: where LORD's directory, the door and the
// template are, which nodes it may take, and what the caller's line is
// offered and carries. A mistake is a text for the caller and the system
// log, never for standard error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky::front_door {

// What the door is told of the caller's charset: nothing (its own default
// or SKYHOL_CHARSET decides), one of the two, or what the probe finds.
enum class CharsetChoice : std::uint8_t { Unset, Cp437, Utf8, Auto };

struct Options {
    std::string lordDirectory = ".";
    std::string door = "skyhol57";
    std::string templateFile;  // empty: the guest's, the default
    std::int16_t firstNode = 1;
    std::int16_t lastNode = 4;
    // The host's node and drop file, in place of a template and a free node.
    std::optional<std::int16_t> hostNode;
    bool telnet = false;
    CharsetChoice charset = CharsetChoice::Unset;
};

struct CommandLine {
    enum class Answer : std::uint8_t { Visit, Help, Version };
    Answer answer = Answer::Visit;
    Options options;
    // Why the command line is refused; empty when it is not.
    std::string problem;
};

CommandLine parseCommandLine(const std::vector<std::string_view>& words);

std::string helpText(std::string_view defaultTemplate);
std::string versionText();

}  // namespace sky::front_door
