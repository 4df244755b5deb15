// The local screen model's scrolling text window.
#include "terminal/screen.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sky::terminal {
namespace {

// The window holds three rows. The line ends after "one" and "two" take the cursor from row 2 to
// row 4; the one after "three" scrolls "one" out, the one after "four" scrolls "two" out, and row
// 4 is left blank under the cursor. Rows 1 and 5 border the window and would show a scroll that
// reached too far.
TEST(Screen, ALineEndAtTheWindowsFootScrollsOnlyTheWindow) {
    Screen screen;
    screen.locate(1, 1);
    screen.write("status");
    screen.setWindow(2, 4);
    screen.setColour(14, 1);
    for (const char* text : {"one\n", "two\n", "three\n", "four\n"}) {
        screen.write(text);
    }
    EXPECT_EQ(screen.rowText(1).substr(0, 6), "status");
    EXPECT_EQ(screen.rowText(2).substr(0, 5), "three");
    EXPECT_EQ(screen.rowText(3).substr(0, 4), "four");
    EXPECT_EQ(screen.rowText(4), std::string(screenColumns, ' '));
    EXPECT_EQ(screen.cell(4, 80).attr, attribute(14, 1));  // the new row in the colour in use
    EXPECT_EQ(screen.rowText(5), std::string(screenColumns, ' '));
    EXPECT_EQ(screen.cursorRow(), 4);
}

// Top and foot are the same row, so the scroll has no row to move up and must still blank this
// one.
TEST(Screen, AOneRowWindowOnlyClearsItsRow) {
    Screen screen;
    screen.setWindow(25, 25);
    screen.write("last\n");
    EXPECT_EQ(screen.rowText(25), std::string(screenColumns, ' '));
    EXPECT_EQ(screen.cursorRow(), 25);
}

TEST(Screen, ClearingTheWindowBlanksItsRowsInTheColourInUseAndNothingElse) {
    Screen screen;
    // Row 25 is filled to its last column as well, and that character must not scroll it, or its
    // x's would be missing below.
    for (int row = 1; row <= screenRows; ++row) {
        screen.locate(row, 1);
        screen.write(std::string(screenColumns, 'x'));
    }
    screen.setWindow(2, 23);
    screen.setColour(14, 1);
    screen.clearWindow();
    for (int row = 1; row <= screenRows; ++row) {
        const bool inside = row >= 2 && row <= 23;
        EXPECT_EQ(screen.rowText(row), std::string(screenColumns, inside ? ' ' : 'x')) << row;
        EXPECT_EQ(screen.cell(row, 1).attr, inside ? attribute(14, 1) : attribute(7, 0)) << row;
        EXPECT_EQ(screen.cell(row, screenColumns).attr, screen.cell(row, 1).attr) << row;
    }
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

}  // namespace
}  // namespace sky::terminal
