// The check made before the door opens a file it needs: an empty file counts
// as missing, is deleted, and is reported locally and in the error log.
#pragma once

#include <string_view>

namespace sky {
struct Session;
}

namespace sky::session {

// What the releases do differently when a file is missing.
struct FileCheckForm {
    int missingFileBells = 2;
};

inline constexpr FileCheckForm fileCheckForm{.missingFileBells = 2};

bool fileExists(Session& s, std::string_view name);

}  // namespace sky::session
