// Golden transcripts: the bytes a visit sent to the caller, held against a
// file kept in tests/golden/ in a readable form (ESC as \e, each CR LF ends a
// line of the file, other control bytes and CP437 bytes as \xHH). Run with
// SKY_UPDATE_GOLDEN=1 to write the files instead (scripts/golden.sh), then
// review the difference with git.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace sky::testing {

std::string readableBytes(std::string_view bytes);

::testing::AssertionResult matchesGolden(const std::string& name, std::string_view bytes);

// Holds `text` against the file at `path` (or writes it there, as above).
::testing::AssertionResult matchesGoldenFile(const std::string& path, const std::string& text);

}  // namespace sky::testing
