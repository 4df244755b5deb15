// The three releases. 0.57 is the door as it stands; 0.54 lists what it does
// differently, and 0.53 is 0.54 with its own rows on top.
#include "releases/release.hpp"

#include <array>
#include <span>

namespace sky::releases {

namespace {

using frame::EntryLine;
using terminal::line;
using terminal::piece;

constexpr std::array menuChoices054{
    piece("[", 2),  piece("I", 13),          line("]nfo on SKY HOLLOW", 2), piece("[", 2),
    piece("J", 13), piece("]ourney to ", 2), line("SKY HOLLOW", 2),         piece("[", 2),
    piece("R", 13), piece("]", 2),           piece("eturn to ", 2),         line("OLD WORLD", 2),
};

constexpr std::array entryLines054{EntryLine::Rule,     EntryLine::User,      EntryLine::Time,
                                   EntryLine::UserBaud, EntryLine::BoardBaud, EntryLine::Node,
                                   EntryLine::Port};

constexpr std::array credits054{game::credits[0], game::credits[1], game::credits[3], game::credits[4]};
constexpr std::array credits053{game::credits[0], game::credits[1], game::credits[4]};

// Only the first line of each refusal, after its empty line.
constexpr game::OldManForm oldMan054{
    .welcomeEnd = line("TEST PROGRAM.", 10),
    .credits = credits054,
    .paidToday = std::span(game::paidTodayRefusal).first(2),
    .greedy = std::span(game::greedyRefusal).first(2),
    .strengthPerQuestion = 0,
    .statuses = game::oldManForm.statuses,
};

constexpr std::array statuses053{
    game::StatusRow{.line = "          STATUS : NEVER PLAYED TODAY",
                    .gain = {.drawnExperience = true,
                             .skill = 2,
                             .defence = 1,
                             .forestFights = 2,
                             .humanFights = 2,
                             .gold = 100}},
    game::StatusRow{.line = "          STATUS : ALREADY PLAYED TODAY", .gain = {.forestFights = 1}},
    game::newPlayerStatus,
    // Any other state shows no status line at all.
    game::StatusRow{.line = "", .gain = {}},
};

}  // namespace

const Release& release057() {
    static const Release release{
        .identity = {.programVersion = "v 0.57 ", .buildDate = "01-19-96"},
        .startUp = {},
        .menu = frame::menuForm,
        .entryLog = frame::entryLogForm,
        .fileCheck = {},
        .input = {},
        .oldMan = game::oldManForm,
    };
    return release;
}

const Release& release054() {
    static const Release release{
        .identity = {.programVersion = "v 0.54 ", .buildDate = "06-10-95"},
        .startUp = {.irqSelection = false},
        .menu = {.choices = menuChoices054, .prompt = "(I,J,R) ", .chancellor = false},
        .entryLog = {.lines = entryLines054, .fossilVariant = false},
        .fileCheck = {.missingFileBells = 3},
        .input = {.enterEndsInput = false, .pauseIdleMinutes = 1, .moreIdleMinutes = 1},
        .oldMan = oldMan054,
    };
    return release;
}

const Release& release053() {
    static const Release release = [] {
        Release r = release054();
        r.identity = {.programVersion = "v 0.53 ", .buildDate = "05-29-95"};
        r.oldMan.credits = credits053;
        r.oldMan.strengthPerQuestion = 2;
        r.oldMan.statuses = statuses053;
        return r;
    }();
    return release;
}

}  // namespace sky::releases
