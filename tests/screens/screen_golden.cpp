/*
 * Maps a screen's name to its .txt file under SKY_SCREENS_GOLDEN_DIR and leaves the comparison to
 * matchesGoldenFile.
 */
#include "screens/screen_golden.hpp"

#include "doubles/golden.hpp"

namespace sky::testing {

::testing::AssertionResult matchesGoldenScreen(const std::string& name, const std::string& dump) {
    return matchesGoldenFile(std::string(SKY_SCREENS_GOLDEN_DIR) + "/" + name + ".txt", dump);
}

}  // namespace sky::testing
