// Whole visits of the three programs as the caller's terminal shows them at
// the main menu, the SysOp menu, the information screen and a journey's
// outcome: the grid held against tests/screens/golden/, the points that
// matter spelled out, and the sysop's mirror agreeing with the caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/caller_terminal.hpp"
#include "screens/screen_golden.hpp"
#include "screens/screen_visits.hpp"
#include "terminal/cp437.hpp"
#include "terminal/status_lines.hpp"

namespace sky {
namespace {

using namespace sky::testing;

struct Shown {
    Seen seen;
    CallerTerminal terminal;
};

// Every moment of every program, played once for all the tests here.
std::vector<Shown>& shownMoments() {
    static std::vector<Shown> all = [] {
        std::vector<Shown> shown(programs().size() * moments().size());
        std::size_t next = 0;
        for (const Program& program : programs()) {
            for (const Moment& m : moments()) {
                Shown& s = shown[next++];
                s.seen = play(program, m);
                s.terminal.feed(s.seen.sent);
            }
        }
        return shown;
    }();
    return all;
}

template <typename Check>
void eachMoment(Check check) {
    std::size_t next = 0;
    for (const Program& program : programs()) {
        for (const Moment& m : moments()) {
            Shown& s = shownMoments()[next++];
            SCOPED_TRACE(std::string(program.name) + " " + m.name);
            ASSERT_TRUE(s.seen.reached);
            check(program, m, s);
        }
    }
}

TEST(CallerScreens, EachMomentMatchesItsGoldenGrid) {
    eachMoment([](const Program& program, const Moment& m, Shown& s) {
        EXPECT_TRUE(matchesGoldenScreen(std::string(program.name) + "-" + m.name, s.terminal.dump()));
    });
}

int rowShowing(const CallerTerminal& terminal, const std::string& text) {
    for (int row = CallerTerminal::rows; row >= 1; --row) {
        if (terminal.rowText(row).starts_with(text)) {
            return row;
        }
    }
    return 0;
}

// A piece of a row: its text from `column` on, and the colour of its cells.
struct Piece {
    std::string text;
    int column;
    int foreground;
};

TEST(CallerScreens, WhatTheCallerMustSeeAtEachMoment) {
    struct Case {
        const char* moment;
        std::string rowStart;  // the last row that starts so
        int rowsFromCursor;    // how far above the waiting cursor it is; 0: anywhere
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        {"main-menu", "OTHER WORLDS (I,J", 1, {{"OTHER WORLDS ", 1, 5}, {"(I,J,", 14, 8}}},
        {"main-menu", "[I]nfo on ", 0, {{"[", 1, 2}, {"I", 2, 13}, {"]nfo on ", 3, 2}}},
        {"sysop-menu", "(1,2,3,4,5)", 1, {{"(1,2,3,4,5)", 1, 10}}},
        {"sysop-menu", "[3] Color Codes", 5, {{"[", 1, 14}, {"3", 2, 11}, {"Color Codes", 5, 15}}},
        {"information", "          STATUS : NEVER PLAYED TODAY", 12, {{"STATUS", 11, 10}}},
        {"information", "             GOLD : ", 6, {{"GOLD", 14, 15}, {":", 19, 3}}},
        {"journey", "MERLIN", 7, {{"MERLIN", 1, 14}}},
        {"journey", "You now have  25001 BONUS POINTS!", 2, {{"25001", 15, 14}, {"BONUS", 21, 5}}},
    };
    for (const Case& c : cases) {
        eachMoment([&c](const Program&, const Moment& m, Shown& s) {
            if (c.moment != std::string(m.name)) {
                return;
            }
            const CallerTerminal& t = s.terminal;
            // Every moment waits on the bottom row, below what it showed.
            EXPECT_EQ(t.cursorRow(), CallerTerminal::rows);
            const int row = rowShowing(t, c.rowStart);
            ASSERT_NE(row, 0) << c.rowStart;
            if (c.rowsFromCursor != 0) {
                EXPECT_EQ(row, t.cursorRow() - c.rowsFromCursor) << c.rowStart;
            }
            for (const Piece& piece : c.pieces) {
                const std::string text = t.rowText(row);
                EXPECT_EQ(text.substr(static_cast<std::size_t>(piece.column - 1), piece.text.size()),
                          piece.text);
                for (std::size_t i = 0; i < piece.text.size(); ++i) {
                    const int column = piece.column + static_cast<int>(i);
                    EXPECT_EQ(t.cell(row, column).foreground, piece.foreground)
                        << c.rowStart << " column " << column;
                    EXPECT_EQ(t.cell(row, column).background, 0) << c.rowStart << " column " << column;
                }
            }
        });
    }
}

// The sysop's text window mirrors the caller's screen: from the waiting
// cursor up, the same glyphs in the same colours, as far as the window goes.
// Only bright white is let pass: a coded text sets the local colour back to
// it and leaves the caller's colour where the text left it.
TEST(CallerScreens, TheSysopsWindowShowsWhatTheCallerSees) {
    eachMoment([](const Program&, const Moment&, Shown& s) {
        const terminal::Screen& local = s.seen.local;
        const CallerTerminal& t = s.terminal;
        int compared = 0;
        for (int localRow = local.cursorRow(), row = t.cursorRow();
             localRow >= terminal::windowTop && row >= 1; --localRow, --row) {
            for (int column = 1; column <= terminal::screenColumns; ++column) {
                const terminal::Cell mine = local.cell(localRow, column);
                const TerminalCell theirs = t.cell(row, column);
                ASSERT_EQ(terminal::cp437ToUnicode(mine.glyph), theirs.glyph)
                    << "local row " << localRow << " column " << column;
                if (mine.glyph != ' ' && (mine.attr & 15) != 15) {
                    ASSERT_EQ(mine.attr & 15, theirs.foreground)
                        << "local row " << localRow << " column " << column;
                    ASSERT_EQ(mine.attr >> 4, theirs.background)
                        << "local row " << localRow << " column " << column;
                }
            }
            ++compared;
        }
        EXPECT_GE(compared, 15);
    });
}

}  // namespace
}  // namespace sky
