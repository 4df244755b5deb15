// How long the start-up search of a full player file takes when the caller
// is its last record: with the sysop's view headless, with the view not yet
// chosen (as at start-up, before the caller's line opens), and drawn on a
// pseudo-terminal whose output is read and thrown away.
//   player_search
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "figures.hpp"
#include "platform/linux_clock.hpp"
#include "platform/local_console.hpp"
#include "platform/node_events.hpp"
#include "players/player_file.hpp"
#include "players/player_record.hpp"
#include "releases/release.hpp"
#include "session/session.hpp"
#include "terminal/random.hpp"

namespace {

using sky::players::recordSize;

constexpr double headlessLimitMs = 50.0;
constexpr double drawnLimitMs = 500.0;

// The search never opens the caller's line.
class NoLines final : public sky::terminal::LineOpener {
public:
    sky::terminal::OpenedLine open(const sky::terminal::LineSettings&) override { return {}; }
};

// Nor has it anything to tell the system log.
class NoSystemLog final : public sky::terminal::SystemLog {
public:
    void report(Severity, std::string_view) override {}
};

void writeFullFile(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    for (int i = 1; i < sky::players::mostRecords; ++i) {
        out << sky::bench::playerRecord("CALLER " + std::to_string(i));
    }
    out << sky::bench::playerRecord("LAST CALLER");
}

// Milliseconds of one search, the console attached by `attach`.
template <typename Attach>
double timeSearch(const std::filesystem::path& directory, Attach attach) {
    auto events = std::make_shared<sky::platform::NodeEvents>();
    sky::platform::LocalConsole console(events, sky::platform::Charset::Utf8);
    attach(console);
    sky::platform::LinuxClock clock(events);
    sky::terminal::SeededRandom random;
    NoLines lines;
    NoSystemLog systemLog;
    sky::Session s(sky::releases::release057(), {lines, console, clock, random, systemLog});
    s.setUp[sky::door_files::SetUpLine::GameDirectory] = directory.string() + "/";
    s.callerName = "LAST CALLER";
    s.dropFile[sky::door_files::DropLine::Account] = "1";
    s.dropFile[sky::door_files::DropLine::Handle] = "Handle";
    const auto start = std::chrono::steady_clock::now();
    sky::players::findOrAddPlayer(s);
    console.show(s.screen, true);
    const auto took = std::chrono::steady_clock::now() - start;
    if (s.playerRecordNumber != sky::players::mostRecords) {
        std::fprintf(stdout, "the caller was not found at the last record\n");
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(took).count();
}

}  // namespace

int main() {
    const auto directory =
        std::filesystem::temp_directory_path() / ("skyhol-bench-players-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    writeFullFile(directory / "SKYHOL.DAT");
    const auto size = std::filesystem::file_size(directory / "SKYHOL.DAT");

    const double headless = timeSearch(directory, [](auto& console) { console.attachHeadless(); });
    const double undecided = timeSearch(directory, [](auto&) {});

    double drawn = 0.0;
    std::size_t drawnBytes = 0;
    {
        sky::bench::ViewTerminal view;
        drawn = timeSearch(directory, [&view](auto& console) { console.attach(-1, view.fd(), false); });
        drawnBytes = view.drawn();
    }
    std::filesystem::remove_all(directory);

    std::fprintf(stdout, "player file of %d records, %ju bytes; the caller is the last; %zu bytes drawn\n",
                 sky::players::mostRecords, static_cast<std::uintmax_t>(size), drawnBytes);
    bool fast = sky::bench::report("player search, view headless", headless, headlessLimitMs, "ms");
    fast = sky::bench::report("player search, view not chosen", undecided, headlessLimitMs, "ms") && fast;
    fast = sky::bench::report("player search, view drawn", drawn, drawnLimitMs, "ms") && fast;
    return fast && size == sky::players::mostRecords * recordSize ? 0 : 1;
}
