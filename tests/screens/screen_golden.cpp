#include "screens/screen_golden.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sky::testing {

::testing::AssertionResult matchesGoldenScreen(const std::string& name, const std::string& dump) {
    const std::string path = std::string(SKY_SCREENS_GOLDEN_DIR) + "/" + name + ".txt";
    if (const char* update = std::getenv("SKY_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        std::filesystem::create_directories(SKY_SCREENS_GOLDEN_DIR);
        std::ofstream(path, std::ios::binary) << dump;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return ::testing::AssertionFailure() << path << " is missing; run scripts/golden.sh to write it";
    }
    std::ostringstream stored;
    stored << in.rdbuf();
    if (stored.str() == dump) {
        return ::testing::AssertionSuccess();
    }
    std::istringstream want(stored.str());
    std::istringstream got(dump);
    std::string wantLine;
    std::string gotLine;
    int row = 1;
    while (std::getline(want, wantLine) && std::getline(got, gotLine) && wantLine == gotLine) {
        ++row;
    }
    return ::testing::AssertionFailure()
           << path << " differs from row " << row << ":\n  stored: " << wantLine << "\n  seen:   " << gotLine
           << "\n(scripts/golden.sh rewrites the file; review it with git diff)";
}

}  // namespace sky::testing
