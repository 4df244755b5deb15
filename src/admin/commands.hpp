// skyhol-admin's command line: the options, the command and its words, and
// the answers to --help and --version.
#pragma once

#include <string>
#include <vector>

#include "admin/tool.hpp"

namespace sky::admin {

// What the program's main knows of where it runs.
struct Surroundings {
    platform::Charset charset = platform::Charset::Ascii;
    bool outputIsTerminal = false;
    std::int64_t today = 0;
};

// The words after the program's name; the exit status.
int runCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
               const Surroundings& surroundings);

std::string usageText();
std::string versionText();

}  // namespace sky::admin
