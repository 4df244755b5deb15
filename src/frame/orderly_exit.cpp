/*
 * Runs the closing steps in one straight sequence with no branch or early return, all of them on
 * the same session. Because the record is saved before the statistics and mail step, changes made
 * after that save are not covered by it.
 */
#include "frame/orderly_exit.hpp"

#include <array>

#include "frame/drop_file.hpp"
#include "players/player_file.hpp"
#include "players/stats.hpp"
#include "session/logs.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/status_lines.hpp"

namespace sky::frame {

namespace {

constexpr std::array farewell{
    terminal::line("", 15),
    terminal::piece("You start to follow the long path back to the ", 10),
    terminal::line("REALM", 2),
    terminal::line("", 10),
    terminal::line("On leaving, you notice someone has carved something else in the OAK tree.", 2),
    terminal::line("It reads : ", 10),
    terminal::line("", 10),
    terminal::line("Y'ALL COME BACK SOON NOW!......", 15),
};

}  // namespace

void returnToHost(Session& s) {
    writeBackDropFile(s);

    // startUp stores the form feed in the session, so this call depends on start-up having run.
    terminal::printColour(s, {.text = s.formFeed, .colour = 10});
    terminal::drawStatusLines(s);
    terminal::printTexts(s, farewell);
    players::savePlayerRecord(s);
    terminal::printColour(s, {.text = "", .colour = 10, .lineEnd = true});
    players::statsAndMessenger(s, players::StatsMode::MailOnly);
    session::appendExitBlock(s);
}

}  // namespace sky::frame
