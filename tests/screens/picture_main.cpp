// Draws the pictures of docs/pictures/ from scripted visits of skyhol57: the
// caller's screen as his terminal shows it, and the sysop's own view with
// its status lines. scripts/pictures.sh runs it.
// Usage: screen_pictures <PSF font> <directory>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "screens/caller_terminal.hpp"
#include "screens/screen_visits.hpp"
#include "screens/text_picture.hpp"
#include "terminal/cp437.hpp"

namespace {

using namespace sky::testing;

// Plays the sent bytes through a fresh terminal, so the picture holds what a caller's screen would
// show after the whole visit up to the moment, colours included.
TextScreen callersScreen(const Seen& seen) {
    CallerTerminal terminal;
    terminal.feed(seen.sent);
    TextScreen screen;
    for (int row = 1; row <= screen.rows; ++row) {
        for (int column = 1; column <= screen.columns; ++column) {
            const TerminalCell cell = terminal.cell(row, column);
            // Terminal rows and columns count from 1, the cells from 0: row 2, column 1 is index
            // 80 on an 80-column screen.
            screen.cells[static_cast<std::size_t>((row - 1) * screen.columns + column - 1)] = {
                cell.glyph, cell.foreground, cell.background};
        }
    }
    return screen;
}

// Needs no terminal, since the visit already kept the node's screen as a grid of cells.
TextScreen sysopsView(const Seen& seen) {
    TextScreen screen;
    for (int row = 1; row <= screen.rows; ++row) {
        for (int column = 1; column <= screen.columns; ++column) {
            const sky::terminal::Cell cell = seen.local.cell(row, column);
            // The low four bits of the attribute are the foreground and the rest the background:
            // 0x1E is 14 on 1. Glyphs are CP437 bytes here, while the picture looks them up in
            // Unicode.
            screen.cells[static_cast<std::size_t>((row - 1) * screen.columns + column - 1)] = {
                sky::terminal::cp437ToUnicode(cell.glyph), cell.attr & 15, cell.attr >> 4};
        }
    }
    return screen;
}

// Pairs an output file with a moment's name and the function that turns the finished visit into a
// screen.
struct Picture {
    const char* file;
    const char* moment;
    TextScreen (*from)(const Seen&);
};

const Picture pictures[] = {
    {"main-menu.png", "main-menu", callersScreen},   {"journey.png", "journey", callersScreen},
    {"sysop-menu.png", "sysop-menu", callersScreen}, {"information.png", "information", callersScreen},
    {"sysop-view.png", "main-menu", sysopsView},
};

}  // namespace

// Returns 2 for wrong usage and 1 at the first failure, leaving the pictures already written in
// place.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: screen_pictures <PSF font> <directory>\n";
        return 2;
    }
    try {
        const PsfFont font = PsfFont::load(argv[1]);
        // The first entry of programs() is the one drawn, so reordering that list changes the
        // pictures.
        const Program& program = programs().front();
        for (const Picture& picture : pictures) {
            const Seen seen = play(program, moment(picture.moment));
            if (!seen.reached) {
                std::cerr << "screen_pictures: the visit never reached " << picture.moment << "\n";
                return 1;
            }
            const std::string path = std::string(argv[2]) + "/" + picture.file;
            std::ofstream out(path, std::ios::binary);
            out << drawPng(picture.from(seen), font);
            // A failed open leaves the stream failed too, so this check after the flush covers a
            // missing directory as well as a failed write.
            if (!out.flush()) {
                std::cerr << "screen_pictures: cannot write " << path << "\n";
                return 1;
            }
            std::cout << path << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "screen_pictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
