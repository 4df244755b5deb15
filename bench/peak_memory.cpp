// Whether the door's memory depends on the size of its files: the peak
// resident size of a visit whose caller is the last of a full player file,
// and of one whose intro screen is 10 MB, each against a visit at an empty
// node.
//   peak_memory <door program>
#include <cstdio>
#include <filesystem>
#include <string>

#include "door_run.hpp"
#include "figures.hpp"
#include "players/player_file.hpp"

using namespace sky::bench;

namespace {

std::string fullPlayerFile() {
    std::string file;
    for (int i = 1; i < sky::players::mostRecords; ++i) {
        file += playerRecord("CALLER " + std::to_string(i));
    }
    return file + playerRecord(callerName);
}

std::string bigScreen() {
    std::string screen;
    for (int i = 0; screen.size() < 10 * 1024 * 1024; ++i) {
        screen += "\x1b[1;3" + std::to_string(i % 8) + "mA LINE OF A VERY LONG SCREEN, NUMBER " +
                  std::to_string(i) + "\r\n";
    }
    return screen;
}

// Peak resident kilobytes of a visit to the main menu; negative on failure.
double peakOfVisit(const std::string& program, const BenchNode& node) {
    ViewTerminal view;
    DoorRun door(program, {"1"}, node.path(), {.environment = {view.setting()}});
    if (!door.waitFor(morePrompt, std::chrono::seconds(60))) {
        return -1.0;
    }
    door.type(enterKey);
    if (!door.waitFor(menuPrompt)) {
        return -1.0;
    }
    const auto peak = static_cast<double>(peakKilobytes(door.pid()));
    door.type("R");
    return door.wait() == 0 ? peak : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: peak_memory <door program>\n");
        return 2;
    }
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const BenchNode empty;
    const BenchNode fullFile;
    fullFile.write("SKYHOL.DAT", fullPlayerFile());
    const BenchNode bigIntro;
    bigIntro.write("INTRO1.ANS", bigScreen());
    const double base = peakOfVisit(program, empty);
    const double atLast = peakOfVisit(program, fullFile);
    const double big = peakOfVisit(program, bigIntro);
    if (base < 0 || atLast < 0 || big < 0) {
        std::printf("a visit did not reach the main menu and end\n");
        return 1;
    }
    std::printf("peak resident size of a visit at an empty node: %.0f kB\n", base);
    bool met =
        report("memory above an empty node, caller at record 32767", (atLast - base) / 1024.0, 1.0, "MB");
    met = report("memory above an empty node, 10 MB screen file", (big - base) / 1024.0, 1.0, "MB") && met;
    return met ? 0 : 1;
}
