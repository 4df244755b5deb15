/*
 * Builds what the benchmarks run against and reads what they measure: a throwaway node directory,
 * a pseudo-terminal drained by its own thread, and a process's figures from /proc. The reader
 * thread adds to an atomic count that drawn returns, and a pipe tells it to stop. The /proc
 * figures give -1 when their entry is gone, so they are taken while the process still runs.
 */
#include "figures.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "players/player_record.hpp"

namespace sky::bench {

// Process id and object address together keep nodes that exist at the same time apart, within one
// benchmark and between several.
BenchNode::BenchNode()
    : dir_(std::filesystem::temp_directory_path() /
           ("skyhol-bench-" + std::to_string(::getpid()) + "-" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)))) {
    std::filesystem::create_directories(dir_);
    write("INFO.1",
          "7\r\n3\r\nNO RIP\r\nFAIRY NO\r\n30\r\nBram\r\nJOHN\r\nSMITH\r\n1\r\n38400\r\n38400\r\n"
          "FOSSIL\r\nONLINE\r\nNORMAL\r\n");
    write("SKYHOL.DEF", "\r\n\r\nBENCH BBS\r\nJane\r\nDoe\r\nNO\r\nNO\r\n\r\n\r\n10\r\n");
    write("INTRO1.ANS", "\x1b[2JBENCH\r\n");
}

BenchNode::~BenchNode() {
    // With an error code the removal reports failure instead of throwing out of the destructor,
    // which would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void BenchNode::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

std::string playerRecord(const std::string& name) {
    players::PlayerRecord r;
    r.bbsName = players::fieldText(name, players::nameWidth);
    r.account = players::fieldText("1", players::accountWidth);
    r.lastPlayed = "01-01-1996";
    const auto bytes = players::encode(r);
    // Pointer and length, so zero bytes inside the record are kept.
    return {bytes.data(), bytes.size()};
}

ViewTerminal::ViewTerminal() {
    // The terminal must not become the benchmark's controlling terminal, nor its master pass to a
    // program started later.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    path_ = name;
    // Held open so the door's last frame is still readable after it ends.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(master_, TIOCSWINSZ, &size);
    if (::pipe2(stop_.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe");
    }
    // Started last, because run uses the master and the pipe at once.
    reader_ = std::thread([this] { run(); });
}

ViewTerminal::~ViewTerminal() {
    ::close(stop_[1]);
    // The closed write end wakes poll with a hang-up. The other descriptors wait for the join, as
    // run may still be using them.
    reader_.join();
    ::close(stop_[0]);
    ::close(slave_);
    ::close(master_);
}

void ViewTerminal::run() {
    // Blocks between frames: a reader that woke on a timer would break the
    // quiet the latency figures are taken after.
    char buffer[65536];
    for (;;) {
        std::array<pollfd, 2> p{pollfd{master_, POLLIN, 0}, pollfd{stop_[0], POLLIN, 0}};
        if (::poll(p.data(), p.size(), -1) < 0) {
            continue;
        }
        // What is still there when it stops is read first.
        if (p[0].revents == 0) {
            // poll has no time limit, so if the master has nothing to tell, the stop pipe woke it.
            return;
        }
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            return;
        }
        bytes_ += static_cast<std::size_t>(n);
    }
}

// Looks up to 50 times, 20 ms apart, then gives the count after about a second even if output is
// still waiting.
std::size_t ViewTerminal::drawn() {
    // Wait until the reader has seen a quiet moment.
    for (int i = 0; i < 50; ++i) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) {
            break;
        }
        ::usleep(20'000);
    }
    return bytes_;
}

namespace {

std::string procFile(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::int64_t statusField(pid_t pid, const std::string& field) {
    std::istringstream lines(procFile(pid, "status"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            // The colon in the match keeps out longer names with the same beginning. stoll skips
            // the blanks and stops at the unit, so "VmHWM:   5120 kB" gives 5120.
            return std::stoll(line.substr(field.size() + 1));
        }
    }
    return -1;
}

}  // namespace

std::int64_t cpuNanos(pid_t pid) {
    // schedstat counts nanoseconds; stat's clock ticks are far too coarse
    // for a process that barely runs.
    std::istringstream fields(procFile(pid, "schedstat"));
    std::int64_t nanos = -1;
    // Only the first number is wanted, the time spent on the processor; an empty text leaves the
    // -1 untouched.
    fields >> nanos;
    return nanos;
}

std::int64_t voluntarySwitches(pid_t pid) {
    return statusField(pid, "voluntary_ctxt_switches");
}

std::int64_t peakKilobytes(pid_t pid) {
    return statusField(pid, "VmHWM");
}

bool report(const std::string& figure, double value, double goal, const std::string& unit, bool atMost) {
    // A value of 2.0 against a goal of 2.0 is met with atMost and missed without it.
    const bool met = atMost ? value <= goal : value < goal;
    std::printf("%-58s %10.4f %-6s goal %s %-8g ratio %6.2f  %s\n", figure.c_str(), value, unit.c_str(),
                atMost ? "<=" : "< ", goal, goal != 0.0 ? value / goal : 0.0, met ? "met" : "MISSED");
    std::fflush(stdout);
    return met;
}

}  // namespace sky::bench
