// The three releases. 0.57 is the door as it stands; 0.54 lists what it does
// differently, and 0.53 is 0.54 with its own rows on top.
#include "releases/release.hpp"

#include <array>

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

}  // namespace

const Release& release057() {
    static const Release release{
        .identity = {.programVersion = "v 0.57 ", .buildDate = "01-19-96"},
        .startUp = {},
        .menu = frame::menuForm,
        .entryLog = frame::entryLogForm,
        .fileCheck = {},
        .input = {},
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
    };
    return release;
}

const Release& release053() {
    static const Release release = [] {
        Release r = release054();
        r.identity = {.programVersion = "v 0.53 ", .buildDate = "05-29-95"};
        return r;
    }();
    return release;
}

}  // namespace sky::releases
