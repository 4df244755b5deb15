#include "game/old_man.hpp"

#include <cstddef>

#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "session/session.hpp"
#include "terminal/input.hpp"
#include "terminal/random.hpp"

namespace sky::game {

namespace {

using terminal::coded;
using terminal::line;
using terminal::piece;

constexpr std::int16_t paidQuestions = 2;

constexpr std::array question{
    piece("You ask him  ", 10),
    line("WHAT IS THIS PLACE?", 5),
    line("", 10),
};

constexpr std::array story{
    line("", 10),
    line("He calmly replies : ", 10),
    line("", 2),
    piece("This is my ", 2),
    piece("SKY HOLLOW", 10),
    line(".............", 2),
    piece("I can make many things happen when I use this dang", 10),
    piece(" MAGIC LAMP ", 2),
    line("right. ", 10),
    piece("I see you are a", 10),
    piece(" MIGHTY WARRIOR ", 2),
    piece("from the ", 10),
    line("Legend of Red Dragon", 2),
    line("I will tell you more! ", 10),
    line("", 10),
};

// The last piece leaves its line open, because showTitle goes on with form.welcomeEnd.
constexpr std::array welcome{
    line(" ", 2),     line(" ", 2),         piece("Welcome to SKYHOLLOW........ a LORD I", 10),
    piece("(n) ", 2), piece("G", 10),       piece("(ame) ", 2),
    piece("M", 10),   piece("(odule) ", 2),
};

constexpr std::array developedBy{
    piece("   ", 15),
    line("-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-", 15),
    piece("This", 10),
    piece(" LORD IGM ", 2),
    line("is being developed by", 10),
};

constexpr std::array earningsHead{
    coded(""),
    coded("                `0-=[ `2YOUR `#SKYHOLLOW `2EARNINGS TODAY`0 ]=-"),
    coded(""),
};

void showTitle(Session& s, const OldManForm& form) {
    terminal::printTexts(s, welcome);
    terminal::printText(s, form.welcomeEnd);
    terminal::printColour(s, {.text = s.programVersion, .colour = 14});
    terminal::printColour(s, {.text = "   ", .colour = 14, .lineEnd = true});
    terminal::printColour(s, {.text = "Last Update : " + s.buildDate, .colour = 14, .lineEnd = true});
    terminal::printTexts(s, developedBy);
    terminal::printTexts(s, form.credits);
}

void showDetails(Session& s) {
    const std::array<Text, 4> details{
        "Your LORD handle : " + s.dropFile[door_files::DropLine::Handle],
        "    Your BBSNAME : " + s.dropFile[door_files::DropLine::RealFirstName] + " " +
            s.dropFile[door_files::DropLine::RealLastName],
        "   LORD ACCOUNT# : " + s.dropFile[door_files::DropLine::Account],
        "      BBS NODE # : " + digits(s.nodeNumber),
    };
    terminal::printColour(s, {.text = "", .colour = 10, .lineEnd = true});
    terminal::printColour(
        s, {.text = "**** Here are some of YOUR STATS for SKYHOLLOW ****", .colour = 2, .lineEnd = true});
    terminal::printColour(s, {.text = "", .colour = 2, .lineEnd = true});
    for (const Text& detail : details) {
        terminal::printColour(s, {.text = detail, .colour = 10, .lineEnd = true});
    }
}

// Uses the play state's value as the row index, with the last row as the catch-all. With four
// rows, a value of 2 selects row 2, while 3, 7 or anything below NotPlayedToday selects row 3, so
// at() stays in range.
const StatusRow& statusRow(const Session& s, const OldManForm& form) {
    const std::size_t last = form.statuses.size() - 1;
    const auto state = static_cast<std::size_t>(s.playState);
    return form.statuses.at(s.playState >= PlayState::NotPlayedToday && state < last ? state : last);
}

void showStatus(Session& s, const OldManForm& form, std::int16_t amount) {
    const StatusRow& row = statusRow(s, form);
    if (!row.line.empty()) {
        terminal::printColour(s, {.text = row.line, .colour = 10, .lineEnd = true});
    }
    // Paid without a message and on top of rewardTalk. A new player whose draw is 400 gets 400
    // here and, if the talk is paid too, another 400 there.
    if (row.drawnExperience) {
        addTo(s.totals.experience, amount);
    }
    addGains(s.totals, row.gain);
}

void showGraphics(Session& s) {
    std::string_view graphics;
    if (trimLeft(s.dropFile[door_files::DropLine::Graphics]) == "3") {
        graphics = "        GRAPHICS : ANSI ENABLED";
    } else if (s.dropFile[door_files::DropLine::Rip] == "RIP YES") {
        graphics = "        GRAPHICS : RIP ENABLED";
    }
    if (!graphics.empty()) {
        terminal::printColour(s, {.text = graphics, .colour = 10, .lineEnd = true});
    }
}

void showEarnings(Session& s) {
    terminal::printTexts(s, earningsHead);
    terminal::printCoded(s, "`%     BONUS POINTS `3: `5" + digits(s.totals.bonusPoints));
    terminal::printCoded(s, "`%             GOLD `3: `5" + digits(s.totals.gold));
    terminal::printCoded(s, "`%       EXPERIENCE `3: `5" + digits(s.totals.experience));
    terminal::printCoded(s, "");
}

void rewardTalk(Session& s, const OldManForm& form, std::int16_t amount) {
    if (s.oldMan.visits >= paidQuestions) {
        terminal::printTexts(s, form.greedy);
        return;
    }
    addTo(s.oldMan.visits, 1);
    if (s.oldManPaidToday) {
        terminal::printTexts(s, form.paidToday);
        return;
    }
    terminal::printColour(s, {.text = "", .colour = 10, .lineEnd = true});
    terminal::printColour(s, {.text = "You recieve ", .colour = 2});
    terminal::printColour(s, {.text = numberText(amount), .colour = 10});
    terminal::printColour(
        s, {.text = " Experience Points for talking with the OLE MAN", .colour = 2, .lineEnd = true});
    addTo(s.totals.experience, amount);
}

}  // namespace

void questionOldMan(Session& s) {
    const OldManForm& form = s.release.oldMan;
    terminal::printTexts(s, question);
    addTo(s.totals.strength, form.strengthPerQuestion);
    terminal::pauseForEnter(s);
    terminal::printTexts(s, story);
    terminal::pauseForEnter(s);
    showTitle(s, form);
    terminal::pauseForEnter(s);
    showDetails(s);
    const auto amount = static_cast<std::int16_t>(terminal::randomNumber(s, 1, 1000));
    showStatus(s, form, amount);
    showGraphics(s);
    // Comes after showStatus, so the status gains are included, and before rewardTalk, whose
    // experience is not yet in these figures.
    showEarnings(s);
    rewardTalk(s, form, amount);
}

}  // namespace sky::game
