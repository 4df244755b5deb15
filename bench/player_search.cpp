// How long the start-up search of a full player file takes when the caller
// is its last record: with the sysop's view headless, with the view not yet
// chosen (as at start-up, before the caller's line opens), and drawn on a
// pseudo-terminal whose output is read and thrown away.
//   player_search
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "figures.hpp"
#include "frame/random.hpp"
#include "frame/session.hpp"
#include "platform/linux_clock.hpp"
#include "platform/local_console.hpp"
#include "platform/node_events.hpp"
#include "players/player_file.hpp"
#include "players/player_record.hpp"
#include "releases/release.hpp"

namespace {

using sky::players::recordSize;

constexpr double headlessLimitMs = 50.0;
constexpr double drawnLimitMs = 500.0;

// The search never opens the caller's line.
class NoLines final : public sky::terminal::LineOpener {
public:
    std::unique_ptr<sky::terminal::Line> open(const sky::terminal::LineSettings&) override { return nullptr; }
};

std::string record(const std::string& name) {
    sky::players::PlayerRecord r;
    r.bbsName = sky::players::fieldText(name, sky::players::nameWidth);
    r.account = sky::players::fieldText("1", sky::players::accountWidth);
    r.lastPlayed = "01-01-1996";
    r.handle = sky::players::fieldText("Handle", sky::players::handleWidth);
    const auto bytes = sky::players::encode(r);
    return {bytes.data(), bytes.size()};
}

void writeFullFile(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    for (int i = 1; i < sky::players::mostRecords; ++i) {
        out << record("CALLER " + std::to_string(i));
    }
    out << record("LAST CALLER");
}

// Milliseconds of one search, the console attached by `attach`.
template <typename Attach>
double timeSearch(const std::filesystem::path& directory, Attach attach) {
    auto events = std::make_shared<sky::platform::NodeEvents>();
    sky::platform::LocalConsole console(events, sky::platform::Charset::Utf8);
    attach(console);
    sky::platform::LinuxClock clock(events);
    sky::frame::SeededRandom random;
    NoLines lines;
    sky::Session s(sky::releases::release057(), {lines, console, clock, random});
    s.gameDirectory = directory.string() + "/";
    s.callerName = "LAST CALLER";
    s.lordAccount = "1";
    s.lordHandle = "Handle";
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

// Reads the pseudo-terminal's output until told to stop.
class Drain {
public:
    explicit Drain(int master) : master_(master), thread_([this] { run(); }) {}
    ~Drain() { finish(); }
    Drain(const Drain&) = delete;
    Drain& operator=(const Drain&) = delete;
    // Every byte the terminal was sent, once it has all been read.
    std::size_t finish() {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
        }
        return bytes_;
    }

private:
    // Once told to stop, takes what is still waiting, then ends.
    void run() {
        char buffer[65536];
        for (;;) {
            const bool stopping = stop_;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, stopping ? 0 : 20) <= 0) {
                if (stopping) {
                    return;
                }
                continue;
            }
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                return;
            }
            bytes_ += static_cast<std::size_t>(n);
        }
    }
    int master_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> bytes_{0};
    std::thread thread_;
};

}  // namespace

int main() {
    const auto directory =
        std::filesystem::temp_directory_path() / ("skyhol-bench-players-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    writeFullFile(directory / "SKYHOL.DAT");
    const auto size = std::filesystem::file_size(directory / "SKYHOL.DAT");

    const double headless = timeSearch(directory, [](auto& console) { console.attachHeadless(); });
    const double undecided = timeSearch(directory, [](auto&) {});

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::fprintf(stdout, "no pseudo-terminal\n");
        return 1;
    }
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    double drawn = 0.0;
    std::size_t drawnBytes = 0;
    {
        Drain drain(master);
        drawn = timeSearch(directory, [terminal](auto& console) { console.attach(-1, terminal, false); });
        drawnBytes = drain.finish();
    }
    ::close(terminal);
    ::close(master);
    std::filesystem::remove_all(directory);

    std::fprintf(stdout, "player file of %d records, %ju bytes; the caller is the last; %zu bytes drawn\n",
                 sky::players::mostRecords, static_cast<std::uintmax_t>(size), drawnBytes);
    bool fast = sky::bench::report("player search, view headless", headless, headlessLimitMs, "ms");
    fast = sky::bench::report("player search, view not chosen", undecided, headlessLimitMs, "ms") && fast;
    fast = sky::bench::report("player search, view drawn", drawn, drawnLimitMs, "ms") && fast;
    return fast && size == sky::players::mostRecords * recordSize ? 0 : 1;
}
