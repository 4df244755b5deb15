// Whole visits of each release in process: any start time (midnight too),
// any time left, any generator fractions, an opening screen of any bytes, a
// caller and a sysop who type anything at any pace, a line that may drop in
// the middle of output. Every visit ends, and leaves the host's drop file
// whole and no scratch file behind.
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "caller_script.hpp"
#include "doubles/visit.hpp"
#include "frame/dos_files.hpp"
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

int dropFileLines() {
    sky::frame::TextReader reader("INFO.1");
    int lines = 0;
    for (std::string line; reader.readLine(line);) {
        ++lines;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sky::fuzz::FuzzInput input(data, size);
    const std::array releases{&sky::releases::release057(), &sky::releases::release054(),
                              &sky::releases::release053()};
    const auto& release = *releases[static_cast<std::size_t>(input.pick(0, 2))];
    const int hour = input.pick(0, 23);
    const int minute = input.pick(0, 59);
    const sky::testing::NodeDirectory dir;
    sky::testing::Visit visit(sky::testing::VirtualClock::at(hour, minute, input.pick(0, 59)));

    sky::testing::DropFile drop;
    drop.lines[4] = std::to_string(input.pick(0, 90));
    dir.write("SKYHOL.DEF", sky::testing::Configuration{}.text());
    dir.write("INFO.1", drop.text());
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

    require(visit.run("1", release) == 0, "a visit always hands back to the host");
    require(visit.opener.requests().empty() || visit.line.closed(), "the caller's line is closed");
    require(dropFileLines() == 14, "the host's drop file stays whole");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        require(entry.path().filename().string().find(sky::frame::scratchSuffix) == std::string::npos,
                "no scratch file is left behind");
    }
    return 0;
}
