// `screen NAME`: a screen file as a caller's 80 x 25 ANSI terminal leaves
// it, drawn by the door's own ANSI reader and shown from its cells, so no
// sequence of the file reaches the sysop's terminal as it stands.
#pragma once

#include <string_view>

#include "admin/tool.hpp"

namespace sky::admin {

// NAME in the screen directory, ".ANS" added when it has no extension; a
// name with a '/' is a path of its own.
int showScreen(const Tool& tool, std::string_view name);

}  // namespace sky::admin
