// `reset`, `remove` and `purge`: the player file changed under the lock the
// door takes on it, rewritten whole beside it and renamed into place, the
// file as it was kept as SKYHOL.DAT.bak. Records keep their numbers but for
// `remove` and `purge`, which move them and so wait for no node playing: a
// playing node writes its record back by number when the caller leaves.
#pragma once

#include <cstdint>
#include <string_view>

#include "admin/tool.hpp"

namespace sky::admin {

// Every record of NAME dated yesterday: he may play again today. Safe while
// nodes play; a node that is playing him writes today back as he leaves.
int resetPlayer(const Tool& tool, std::string_view name);

// Every record of NAME taken out, while no node plays.
int removePlayer(const Tool& tool, std::string_view name);

// Every record last played more than `days` days ago taken out, while no
// node plays. A record whose date is not a date stays.
int purgePlayers(const Tool& tool, std::int64_t days);

}  // namespace sky::admin
