// `players` and `show NAME`: the player file read, never changed.
#pragma once

#include <string_view>

#include "admin/tool.hpp"

namespace sky::admin {

// Every record as a table, or as a JSON array for scripts.
int listPlayers(const Tool& tool, bool json);

// Every record the door would take for NAME, field by field.
int showPlayer(const Tool& tool, std::string_view name);

}  // namespace sky::admin
