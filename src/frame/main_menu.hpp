// The main loop: status lines, the menu of SKY HOLLOW, the caller's choice;
// and the sysop's own menu behind it.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "terminal/colour_output.hpp"

namespace sky {
struct Session;
}

namespace sky::frame {

// What the releases show differently in the main menu.
struct MenuForm {
    // The lines that offer the choices, before the sysop's own.
    std::span<const terminal::ScreenText> choices;
    std::string_view prompt;
    // V visits the High Chancellor.
    bool chancellor = true;
};

inline constexpr std::array menuChoices{
    terminal::piece("[", 2),
    terminal::piece("I", 13),
    terminal::piece("]nfo on ", 2),
    terminal::line("SKY HOLLOW", 10),
    terminal::piece("[", 2),
    terminal::piece("J", 13),
    terminal::piece("]ourney to ", 2),
    terminal::line("SKY HOLLOW", 10),
    terminal::piece("[", 2),
    terminal::piece("V", 13),
    terminal::piece("]", 2),
    terminal::piece("ist with the ", 2),
    terminal::line("HIGH CHANCELLOR", 10),
    terminal::piece("[", 2),
    terminal::piece("R", 13),
    terminal::piece("]", 2),
    terminal::piece("eturn to ", 2),
    terminal::line("OLD WORLD", 10),
};

inline constexpr MenuForm menuForm{.choices = menuChoices, .prompt = "(I,J,V,S,R) ", .chancellor = true};

// The sysop is the caller whose name is the configured sysop's, to the byte.
bool callerIsSysop(const Session& s);

// Runs until an ending is thrown.
[[noreturn]] void mainLoop(Session& s);

}  // namespace sky::frame
