// What tells the three releases of the door apart. Each area that a release
// changes declares its own small form beside the code that reads it; a
// release names one form of each, and only the code of an area sees its
// form's contents. Everything not named here is common to all three.
#pragma once

#include "base/identity.hpp"

namespace sky::terminal {
struct InputRules;
}

namespace sky::session {
struct EntryLogForm;
struct FileCheckForm;
}  // namespace sky::session

namespace sky::players {
struct PlayerFileForm;
struct MailForm;
}  // namespace sky::players

namespace sky::game {
struct OldManForm;
struct PosterForm;
struct LodgeForm;
}  // namespace sky::game

namespace sky::frame {
struct StartUpForm;
struct MenuForm;
}  // namespace sky::frame

namespace sky {

struct Release {
    Identity identity;
    const frame::StartUpForm& startUp;
    const frame::MenuForm& menu;
    const session::EntryLogForm& entryLog;
    const session::FileCheckForm& fileCheck;
    const terminal::InputRules& input;
    const game::OldManForm& oldMan;
    const game::PosterForm& poster;
    const game::LodgeForm& lodge;
    const players::PlayerFileForm& playerFile;
    const players::MailForm& mail;
};

}  // namespace sky
