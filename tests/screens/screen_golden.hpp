// Golden screens: a grid dump held against a file in tests/screens/golden/.
// Run with SKY_UPDATE_GOLDEN=1 to write the files instead (scripts/golden.sh),
// then review the difference with git.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace sky::testing {

::testing::AssertionResult matchesGoldenScreen(const std::string& name, const std::string& dump);

}  // namespace sky::testing
