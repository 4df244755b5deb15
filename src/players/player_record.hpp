// The caller's record as the players' layer names it; its layout is the
// door's files' (door_files/player_file_layout.hpp).
#pragma once

#include "door_files/player_file_layout.hpp"

namespace sky::players {

using door_files::accountWidth;
using door_files::dateWidth;
using door_files::decode;
using door_files::encode;
using door_files::fieldText;
using door_files::handleWidth;
using door_files::nameWidth;
using door_files::PlayerRecord;
using door_files::sameName;
inline constexpr std::size_t recordSize = door_files::playerRecordSize;

}  // namespace sky::players
