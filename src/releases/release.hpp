// What tells the three releases of the door apart. Each area that a release
// changes declares its own small form beside the code that reads it; a
// release is one constant made of those forms. Everything not named here is
// common to all three.
#pragma once

#include "base/identity.hpp"
#include "frame/main_menu.hpp"
#include "frame/start_up.hpp"
#include "game/lodge.hpp"
#include "game/old_man.hpp"
#include "game/poster.hpp"
#include "players/mail.hpp"
#include "players/player_file.hpp"
#include "session/file_check.hpp"
#include "session/logs.hpp"
#include "terminal/input.hpp"

namespace sky::releases {

struct Release {
    Identity identity;
    frame::StartUpForm startUp;
    frame::MenuForm menu;
    session::EntryLogForm entryLog;
    session::FileCheckForm fileCheck;
    terminal::InputRules input;
    game::OldManForm oldMan;
    game::PosterForm poster;
    game::LodgeForm lodge;
    players::PlayerFileForm playerFile;
    players::MailForm mail;
};

const Release& release057();
const Release& release054();
const Release& release053();

}  // namespace sky::releases
