/*
 * Paints the two status rows on the local screen and keeps the time figure current.
 * drawStatusLines clears the text window and redraws both rows, leaving the cursor at the window's
 * top; refreshMinutesFigure replaces the figure alone and puts the cursor back. Both hide the
 * cursor, set their own colour at the end and record the figure shown in timeLeftText.
 */
#include "terminal/status_lines.hpp"

#include <array>
#include <cmath>
#include <string>

#include "base/numbers.hpp"
#include "terminal/events.hpp"
#include "terminal/terminal.hpp"
#include "terminal/time.hpp"

namespace sky::terminal {

namespace {

struct Placed {
    int column;
    std::string_view text;
};

constexpr std::string_view blanks =
    "                                                                                ";
static_assert(blanks.size() == screenColumns);

// Exactly 80 blanks leave the wrap pending, so the screen does not scroll even from its last row.
// The next locate drops that wrap.
void blankRow(Screen& screen, int row) {
    screen.locate(row, 1);
    screen.setColour(0, 15);
    screen.write(blanks);
}

}  // namespace

void drawStatusLines(Terminal& t) {
    Screen& screen = t.screen;
    // Has to come before the window is widened, or it would blank the whole screen.
    screen.clearWindow();
    screen.setWindow(1, screenRows);
    screen.setCursorVisible(false);
    blankRow(screen, lineRow);

    t.timeLeftText = minutesLeftText(t, clockSeconds(t));
    // The title is its name, two blanks and the version.
    const std::size_t titleLength = t.programTitle.size() + 2 + t.programVersion.size();
    // A length of 28 gives (80 - 28) / 2 + 2 = column 28; 27 gives 28.5, floored to 28 too.
    const auto titleColumn =
        static_cast<int>(std::floor((80.0 - static_cast<double>(titleLength)) / 2.0 + 2.0));

    screen.locate(lineRow, 2);
    screen.write("Baud:");
    screen.padTo(7);
    screen.write("(");
    // Up to nine characters fit: the bracket then ends in column 17. A longer text passes column
    // 18, and padTo would go on in the next row.
    screen.write(t.portBaudText);
    screen.write(")");
    screen.padTo(18);
    screen.write("COM#:");
    screen.padTo(23);
    screen.write(numberItem(t.comPort));
    screen.padTo(titleColumn);
    screen.write(t.programTitle);
    screen.write("  ");
    screen.write(t.programVersion);
    screen.padTo(64);
    screen.write("TimeLeft:");
    screen.write(t.timeLeftText);
    screen.write(" ");
    screen.newLine();

    blankRow(screen, userRow);
    // Named because the table below keeps only views; a temporary's text would be gone before the
    // loop writes it.
    const Text node = numberText(t.nodeNumber);
    const std::array<Placed, 8> bottomRow{{
        {2, "User: "},
        {7, "[********************]"},
        {8, t.callerName},
        {32, "Node#:"},
        {38, node},
        {43, "[F1]=TimeUp"},
        {56, "[F2]=TimeDn"},
        {70, "[F10]=BBS"},
    }};
    // Order matters: the name is written over the stars, and a short one leaves the rest of them
    // showing.
    for (const Placed& item : bottomRow) {
        screen.locate(userRow, item.column);
        screen.write(item.text);
    }
    screen.locate(userRow, screenColumns);
    screen.write(" ");

    screen.setWindow(windowTop, windowBottom);
    screen.setColour(15, 0);
    showLocal(t);
}

void refreshMinutesFigure(Terminal& t, std::string_view figure) {
    Screen& screen = t.screen;
    // setWindow homes the cursor, so its place is saved before the first call and restored after
    // the second.
    const int row = screen.cursorRow();
    const int column = screen.cursorColumn();
    screen.setWindow(1, lineRow);
    screen.setCursorVisible(false);
    screen.setColour(0, 15);
    screen.locate(lineRow, minutesColumn);
    // Without the blanks, 99 written over 120 would read 990.
    screen.write("    ");
    screen.locate(lineRow, minutesColumn);
    screen.write(figure);
    screen.setWindow(1, windowBottom);
    screen.locate(row, column);
    t.timeLeftText = figure;
    screen.setColour(14, 0);
    showLocal(t);
}

}  // namespace sky::terminal
