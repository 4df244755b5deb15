// skyhol-admin, the sysop's tool: not a door, so its messages go to
// standard error and its exit status tells how it went.
#include <unistd.h>

#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "admin/commands.hpp"
#include "platform/charset.hpp"
#include "platform/local_time.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    const sky::terminal::WallTime now = sky::platform::wallTimeAt(std::time(nullptr), 0);
    const sky::admin::Surroundings surroundings{
        .charset = sky::platform::charsetFromEnvironment(),
        .outputIsTerminal = ::isatty(STDOUT_FILENO) == 1,
        .today = sky::terminal::dayNumber(now.year, now.month, now.day),
    };
    const int status = sky::admin::runCommand(words, std::cout, std::cerr, surroundings);
    std::cout.flush();
    return std::cout.good() ? status : sky::admin::failed;
}
