#include "frame/main_menu.hpp"

#include <array>
#include <string_view>

#include "frame/session.hpp"
#include "frame/texts.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/endings.hpp"
#include "terminal/input.hpp"
#include "terminal/screen_files.hpp"
#include "terminal/status_lines.hpp"

namespace sky::frame {

namespace {

// One call of the menu: a plain text in one colour, or a colour-coded line.
struct MenuCall {
    enum Kind : std::uint8_t { Plain, Coded, SysopOnly } kind;
    std::string_view text;
    std::int16_t colour = 0;
    std::int16_t lineEnd = 0;
};

constexpr MenuCall end(std::string_view text, std::int16_t colour) {
    return {MenuCall::Plain, text, colour, 1};
}
constexpr MenuCall part(std::string_view text, std::int16_t colour) {
    return {MenuCall::Plain, text, colour, 0};
}
constexpr MenuCall coded(std::string_view text) {
    return {MenuCall::Coded, text, 0, 1};
}
constexpr MenuCall sysop(std::string_view text, std::int16_t colour, std::int16_t lineEnd) {
    return {MenuCall::SysopOnly, text, colour, lineEnd};
}

constexpr std::array mainMenu{
    end("", 10),
    coded("`5OTHER PLACES `0...................."),
    coded("`0You have entered a place where `2TIME `0and `2SPACE `0are one....."),
    coded("`0Many `2SECRET PLACES `0and `2THINGS `0exist in `2SKY HOLLOW`0!"),
    coded("`0You are limited only by your imagination.`2"),
    coded("`0A sign post up ahead shows :   `2SKY HOLLOW `05 `2KILOMETERS`0......"),
    end("", 10),
    coded("`0You notice a large `2OAK `0tree with some very `2OLD LOOKING `0carvings on it."),
    end("It reads : ", 10),
    end("", 10),
    end("-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-", 10),
    end("", 10),
    part("[", 2),
    part("I", 13),
    part("]nfo on ", 2),
    end("SKY HOLLOW", 10),
    part("[", 2),
    part("J", 13),
    part("]ourney to ", 2),
    end("SKY HOLLOW", 10),
    part("[", 2),
    part("V", 13),
    part("]", 2),
    part("ist with the ", 2),
    end("HIGH CHANCELLOR", 10),
    part("[", 2),
    part("R", 13),
    part("]", 2),
    part("eturn to ", 2),
    end("OLD WORLD", 10),
    sysop("[", 2, 0),
    sysop("S", 13, 0),
    sysop("]", 2, 0),
    sysop("ySop Menu ", 2, 0),
    sysop("* ", 13, 0),
    sysop("SysOp FEATURE ON", 12, 1),
    end("", 2),
    part("OTHER WORLDS ", 5),
};

constexpr std::array<terminal::ColouredText, 4> sysopHeading{{
    {"", 12, 1},
    {"SYSOP IS ON", 12, 1},
    {"ENTERING EXTRA FEATURES", 13, 1},
    {"", 15, 1},
}};

constexpr std::array<std::string_view, 8> sysopOptions{
    "`0S`2ySop `0O`2ptions",         "",
    "`$[`!1`$] `%Screen `#TEST `01", "`$[`!2`$] `%Screen `#TEST `02",
    "`$[`!3`$] `%Color Codes  ",     "`$[`!4`$] `%Your STATS",
    "`$[`!5`$] `8Not Used Yet ",     "",
};

constexpr std::array<terminal::ColouredText, 3> roadTexts{{
    {"", 10, 1},
    {"You take the road to SKY HOLLOW", 2, 1},
    {"On your journey you see many wonderous sights.....", 2, 1},
}};

template <std::size_t N>
void show(Session& s, const std::array<MenuCall, N>& calls) {
    const bool sysopCaller = callerIsSysop(s);
    for (const MenuCall& call : calls) {
        if (call.kind == MenuCall::Coded) {
            terminal::printCoded(s, call.text, 1);
        } else if (call.kind == MenuCall::Plain || sysopCaller) {
            terminal::printColour(s, call.text, call.lineEnd, call.colour, 0, 0);
        }
    }
}

void sysopMenu(Session& s) {
    for (;;) {
        terminal::printColoured(s, sysopHeading);
        for (const std::string_view line : sysopOptions) {
            terminal::printCoded(s, line, 1);
        }
        terminal::readInput(s, 1, 1, 1, "(1,2,3,4,5) ", 10, 0, 0, 0);
        terminal::printCoded(s, "`%", 1);
        const Text choice = s.inputText;
        if (choice == "1") {
            terminal::sendScreen(s, "SCREEN1");
        } else if (choice == "2") {
            terminal::sendScreen(s, "SCREEN2");
        } else if (choice != "3" && choice != "4") {
            return;
        }
    }
}

}  // namespace

bool callerIsSysop(const Session& s) {
    return s.sysopName == s.callerName;
}

void mainLoop(Session& s) {
    for (;;) {
        terminal::drawStatusLines(s);
        show(s, mainMenu);
        terminal::readInput(s, 1, 1, 1, "(I,J,V,S,R) ", 8, 0, 0, 0);
        const Text choice = upperCase(s.inputText);
        if (choice == "S") {
            if (callerIsSysop(s)) {
                sysopMenu(s);
            }
        } else if (choice == "J") {
            terminal::printColoured(s, roadTexts);
        } else if (choice == "R") {
            throw terminal::ReturnRequested{};
        }
    }
}

}  // namespace sky::frame
