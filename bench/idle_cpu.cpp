// What a node costs while its caller sits at the main menu: starts the door
// with the caller on standard input and output, waits at the menu for a
// while and prints the share of one core the door used meanwhile.
//   idle_cpu <door program> [seconds]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "end_to_end/door_process.hpp"

namespace {

void write(const std::filesystem::path& file, const std::string& lines) {
    std::ofstream(file, std::ios::binary) << lines;
}

// User and system time of a process, in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stol(field);
        } else if (i == 15) {
            stime = std::stol(field);
        }
    }
    return utime + stime;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stdout, "usage: idle_cpu <door program> [seconds]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const auto node = std::filesystem::temp_directory_path() / ("skyhol-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(node);
    write(node / "INFO.1",
          "7\r\n3\r\nNO RIP\r\nFAIRY NO\r\n30\r\nBram\r\nJOHN\r\nSMITH\r\n1\r\n38400\r\n38400\r\n"
          "FOSSIL\r\nONLINE\r\nNORMAL\r\n");
    write(node / "SKYHOL.DEF", "\r\n\r\nBENCH BBS\r\nJane\r\nDoe\r\nNO\r\nNO\r\n\r\n\r\n10\r\n");
    write(node / "INTRO1.ANS", "\x1b[2JBENCH\r\n");

    int status = 1;
    {
        sky::testing::DoorProcess door(std::filesystem::absolute(argv[1]).string(), {"1"}, node.string());
        if (!door.waitFor(" MORE ")) {
            std::fprintf(stdout, "the door did not reach its first screen\n");
        } else {
            door.type(" ");
            if (door.waitFor("(I,J,V,S,R) \r\n")) {
                const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
                const long before = cpuTicks(door.pid());
                const auto start = std::chrono::steady_clock::now();
                std::this_thread::sleep_for(std::chrono::seconds(seconds));
                const long used = cpuTicks(door.pid()) - before;
                const double wall =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const double share =
                    100.0 * static_cast<double>(used) / static_cast<double>(ticksPerSecond) / wall;
                std::fprintf(stdout,
                             "waiting at the main menu for %.1f s: %.2f%% of one core (%ld ticks of %ld/s)\n",
                             wall, share, used, ticksPerSecond);
                door.type("R");
                status = door.wait() == 0 && share < 1.0 ? 0 : 1;
            }
        }
    }
    std::filesystem::remove_all(node);
    return status;
}
