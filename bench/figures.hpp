// What the door benchmarks share: a node directory with a caller at the
// main menu's reach, a terminal for the sysop's view that counts what it is
// drawn, the kernel's account of a process, and the line each figure prints.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace sky::bench {

// A temporary node: INFO.1 (a caller on standard input and output),
// SKYHOL.DEF and a short intro screen. Removed when it goes.
class BenchNode {
public:
    BenchNode();
    ~BenchNode();
    BenchNode(const BenchNode&) = delete;
    BenchNode& operator=(const BenchNode&) = delete;
    std::string path() const { return dir_.string(); }
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path dir_;
};

// One SKYHOL.DAT record of a caller by the name of `name`.
std::string playerRecord(const std::string& name);
// The drop file's caller.
inline constexpr const char* callerName = "JOHN SMITH";

// The texts the benchmarks wait for.
inline constexpr const char* morePrompt = " MORE ";
// Ends the MORE prompt in every release.
inline constexpr const char* enterKey = "\r";
inline constexpr const char* menuPrompt = "R) \r\n";

// A pseudo-terminal of 80 x 25 for the sysop's view; everything drawn on it
// is read at once and counted.
class ViewTerminal {
public:
    ViewTerminal();
    ~ViewTerminal();
    ViewTerminal(const ViewTerminal&) = delete;
    ViewTerminal& operator=(const ViewTerminal&) = delete;
    // SKYHOL_CONSOLE=<the terminal>
    std::string setting() const { return "SKYHOL_CONSOLE=" + path_; }
    // The terminal's own end, for a console drawn in this process.
    int fd() const { return slave_; }
    // Bytes drawn so far, once the reader has caught up.
    std::size_t drawn();

private:
    void run();
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::array<int, 2> stop_ = {-1, -1};  // closing the write end stops the reader
    std::atomic<std::size_t> bytes_{0};
    std::thread reader_;
};

// Nanoseconds of processor time the process used.
std::int64_t cpuNanos(pid_t pid);
// Times the process went to sleep of its own accord: each is one wake-up.
std::int64_t voluntarySwitches(pid_t pid);
// The process's peak resident size in kilobytes.
std::int64_t peakKilobytes(pid_t pid);

// Prints one figure with its goal and their ratio; true when it is met
// (value below the goal, or at most the goal when `atMost`).
bool report(const std::string& figure, double value, double goal, const std::string& unit,
            bool atMost = false);

}  // namespace sky::bench
