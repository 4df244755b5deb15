#include "front_door/options.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "base/identity.hpp"

namespace sky::front_door {

namespace {

// A node number the door takes, written as it writes it: no sign, no
// leading zero, 1 to 32767.
std::optional<std::int16_t> nodeNumber(std::string_view text) {
    if (text.empty() || text.size() > 5 || text.front() == '0' ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
    }
    if (value > 32767) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

constexpr std::array<std::string_view, 6> valued = {"--lord-dir", "--door", "--template",
                                                    "--nodes",    "--node", "--charset"};
constexpr std::array<std::string_view, 5> flags = {"--telnet", "--utf8", "--cp437", "--help", "--version"};

bool among(std::string_view name, const auto& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Sets the option; a refusal's text, or empty.
std::string apply(CommandLine& line, std::string_view name, std::string_view value, bool& templateGiven,
                  bool& nodesGiven) {
    Options& o = line.options;
    const std::string given = std::string(name) + "=" + std::string(value);
    if (name == "--lord-dir") {
        o.lordDirectory = value;
    } else if (name == "--door") {
        o.door = value;
    } else if (name == "--template") {
        o.templateFile = value;
        templateGiven = true;
    } else if (name == "--nodes") {
        const std::size_t dash = value.find('-');
        const auto first =
            dash == std::string_view::npos ? nodeNumber("1") : nodeNumber(value.substr(0, dash));
        const auto last = nodeNumber(dash == std::string_view::npos ? value : value.substr(dash + 1));
        if (!first || !last || *first > *last) {
            return given + " is not a range of nodes from 1 to 32767";
        }
        o.firstNode = *first;
        o.lastNode = *last;
        nodesGiven = true;
    } else if (name == "--node") {
        o.hostNode = nodeNumber(value);
        if (!o.hostNode) {
            return given + " is not a node from 1 to 32767";
        }
    } else if (name == "--charset") {
        if (value == "auto") {
            o.charset = CharsetChoice::Auto;
        } else if (value == "utf8") {
            o.charset = CharsetChoice::Utf8;
        } else if (value == "cp437") {
            o.charset = CharsetChoice::Cp437;
        } else {
            return given + " is not auto, utf8 or cp437";
        }
    } else if (name == "--telnet") {
        o.telnet = true;
    } else if (name == "--utf8") {
        o.charset = CharsetChoice::Utf8;
    } else if (name == "--cp437") {
        o.charset = CharsetChoice::Cp437;
    } else if (name == "--help") {
        line.answer = CommandLine::Answer::Help;
    } else if (name == "--version") {
        line.answer = CommandLine::Answer::Version;
    }
    return {};
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& words) {
    CommandLine line;
    bool templateGiven = false;
    bool nodesGiven = false;
    for (std::size_t i = 0; i < words.size() && line.answer == CommandLine::Answer::Visit; ++i) {
        std::string_view name = words[i];
        std::string_view value;
        bool hasValue = false;
        if (const std::size_t equals = name.find('=');
            name.starts_with("--") && equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        const std::string option(name);
        if (among(name, valued)) {
            if (!hasValue) {
                if (i + 1 == words.size()) {
                    line.problem = option + " needs a value";
                    return line;
                }
                value = words[++i];
            }
        } else if (among(name, flags)) {
            if (hasValue) {
                line.problem = option + " takes no value";
                return line;
            }
        } else {
            line.problem = "unknown option " + option;
            return line;
        }
        line.problem = apply(line, name, value, templateGiven, nodesGiven);
        if (!line.problem.empty()) {
            return line;
        }
    }
    if (line.answer == CommandLine::Answer::Visit && line.options.hostNode) {
        if (templateGiven) {
            line.problem = "--node uses the host's drop file, not a template";
        } else if (nodesGiven) {
            line.problem = "--node names the node; --nodes is not for it";
        }
    }
    return line;
}

std::string helpText(std::string_view defaultTemplate) {
    return "Usage: skyhol-node [OPTION]...\n"
           "Runs one visit of SKY HOLLOW for the caller on standard input and output, on\n"
           "the first free node of LORD's directory, with a drop file from a template.\n"
           "\n"
           "  --lord-dir=DIR    LORD's directory: the drop files, SKYHOL.DEF and the mail\n"
           "                    are there, and the door runs there (default: the current\n"
           "                    directory)\n"
           "  --door=PROGRAM    the door: skyhol57 (the default), skyhol54, skyhol53, or\n"
           "                    the path of a program\n"
           "  --template=FILE   the drop file to copy for each caller (default:\n"
           "                    " +
           std::string(defaultTemplate) +
           ")\n"
           "  --nodes=[FIRST-]LAST\n"
           "                    the nodes to take a free one from (default: 1-4)\n"
           "  --node=N          node N, with the drop file INFO.N the host wrote, in\n"
           "                    place of a template and a free node\n"
           "  --telnet          offer a telnet client character mode before the door\n"
           "                    starts (IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD)\n"
           "  --utf8            send the caller the door's CP437 as UTF-8 and read his\n"
           "                    keys so, for terminals that show no CP437 (the door's\n"
           "                    own --utf8)\n"
           "  --cp437           the line carries CP437 whatever SKYHOL_CHARSET says\n"
           "  --charset=auto    ask the caller's terminal which of the two it shows,\n"
           "                    before the door starts (--charset=utf8 and\n"
           "                    --charset=cp437 are --utf8 and --cp437)\n"
           "  --help            this text\n"
           "  --version         the version\n"
           "\n"
           "Who called, and what goes wrong, go to the system log; standard error is\n"
           "never written.\n";
}

std::string versionText() {
    return "skyhol-node (SKY HOLLOW) " + std::string(packageVersion()) + "\n";
}

}  // namespace sky::front_door
