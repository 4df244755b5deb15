// Whole visits of each release in process: any start time (midnight too),
// any drop file values, command tail and set-up switches, generator
// fractions, an opening screen of any bytes, a caller and a sysop who type
// anything at any pace, a line that may drop in the middle of output. Every
// visit ends, and leaves the host's drop file whole, logs of whole and
// harmless lines, and no scratch file behind.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/texts.hpp"
#include "caller_script.hpp"
#include "doubles/visit.hpp"
#include "fuzz_input.hpp"

namespace {

using sky::fuzz::require;

// The demo node's screen files, read once.
const std::map<std::string, std::string>& screenFiles() {
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> read;
        for (const auto& entry : std::filesystem::directory_iterator(SKY_DEMO_NODE)) {
            if (entry.path().extension() == ".ANS") {
                std::ifstream in(entry.path(), std::ios::binary);
                read[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
            }
        }
        return read;
    }();
    return files;
}

// A short text of any bytes but line ends, for a line of a file.
std::string field(sky::fuzz::FuzzInput& input, int longest) {
    std::string text = input.bytes(static_cast<std::size_t>(input.pick(0, longest)));
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// What the sysop and the host may set up differently, each on a bit.
struct Setup {
    sky::testing::DropFile drop;
    sky::testing::Configuration configuration;
    std::string commandTail = "1";

    explicit Setup(sky::fuzz::FuzzInput& input) {
        drop.lines[4] = std::to_string(input.pick(0, 90));
        const std::uint8_t options = input.byte();
        if ((options & 1) != 0) {
            for (std::string* name : {&drop.lines[5], &drop.lines[6], &drop.lines[7]}) {
                *name = field(input, 24);
            }
        }
        if ((options & 2) != 0) {
            configuration.lines[6] = "YES";  // the debug listings
        }
        if ((options & 4) != 0) {
            configuration.lines[5] = "NO";  // no node log
        }
        if ((options & 8) != 0) {
            configuration.lines[9] = field(input, 8);  // encounters a journey may have
        }
        if ((options & 16) != 0) {
            commandTail = field(input, 6);
        }
        if ((options & 32) != 0) {
            drop.lines[4] = field(input, 12);  // minutes left, read as a number
        }
        if ((options & 64) != 0) {
            for (std::string* line : {&drop.lines[8], &drop.lines[9], &drop.lines[10]}) {
                *line = field(input, 12);  // port and baud rates
            }
        }
        if ((options & 128) != 0) {
            for (std::string* line : {&drop.lines[1], &drop.lines[2], &drop.lines[11], &drop.lines[13]}) {
                *line = field(input, 12);  // graphics, RIP, FOSSIL, game mode
            }
        }
    }
};

// The exit writes back the minutes left; every other line is kept.
void requireDropFileWhole(const sky::testing::DropFile& drop) {
    constexpr std::size_t timeLeft = 4;
    sky::TextReader reader("INFO.1");
    std::size_t count = 0;
    for (std::string line; reader.readLine(line); ++count) {
        require(count < drop.lines.size(), "the host's drop file keeps its fourteen lines");
        require(count == timeLeft || line == drop.lines[count] || line == sky::trimLeft(drop.lines[count]),
                "the host's drop file keeps its lines");
    }
    require(count == drop.lines.size(), "the host's drop file stays whole");
}

// Whole lines only, and no byte that could drive the sysop's terminal.
void requireLogWhole(const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    require(text.empty() || text.ends_with("\r\n"), "a log ends with a whole line");
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool lineEnd = (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                             (byte == '\n' && i > 0 && text[i - 1] == '\r');
        require(lineEnd || (byte >= 0x20 && byte != 0x7f), "a log holds no control byte but its line ends");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sky::fuzz::FuzzInput input(data, size);
    const auto& release = *sky::testing::everyRelease().at(static_cast<std::size_t>(input.pick(0, 2)));
    const int hour = input.pick(0, 23);
    const int minute = input.pick(0, 59);
    const sky::testing::NodeDirectory dir;
    sky::testing::Visit visit(sky::testing::VirtualClock::at(hour, minute, input.pick(0, 59)));

    const Setup setup(input);
    dir.write("SKYHOL.DEF", setup.configuration.text());
    dir.write("INFO.1", setup.drop.text());
    for (const auto& [name, contents] : screenFiles()) {
        dir.write(name, contents);
    }
    if (input.flag()) {
        dir.write("INTRO1.ANS", input.bytes(input.byte()));
    }
    if (const int dropAfter = input.byte(); dropAfter != 0) {
        visit.line.dropCarrierAfterSending(static_cast<std::size_t>(dropAfter) * 97);
    }
    std::vector<float> fractions;
    for (int count = input.pick(0, 7); count > 0; --count) {
        fractions.push_back(static_cast<float>(input.byte()) / 256.0F);
    }
    visit.random = sky::testing::ScriptedRandom(fractions);
    sky::fuzz::scriptCaller(input, visit.line, visit.console, 0, 500);

    require(visit.run(setup.commandTail, release) == 0, "a visit always hands back to the host");
    // A local logon drops the line it was handed unused.
    const auto& opened = visit.opener.requests();
    require(std::none_of(opened.begin(), opened.end(), [](const auto& line) { return line.port != 0; }) ||
                visit.line.closed(),
            "the caller's line is closed");
    requireDropFileWhole(setup.drop);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        require(name.find(sky::scratchSuffix) == std::string::npos, "no scratch file is left behind");
        if (name.ends_with(".LOG") || name.ends_with(".ERR")) {
            requireLogWhole(entry.path());
        }
    }
    return 0;
}
