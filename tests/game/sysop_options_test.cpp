// The sysop's options: the screen tests, the colour codes, and the menu that
// keeps him until he picks something else.
#include <gtest/gtest.h>

#include "doubles/caller.hpp"
#include "doubles/node.hpp"
#include "doubles/text_helpers.hpp"
#include "game/colour_codes.hpp"

namespace sky::game {
namespace {

using namespace sky::testing;

const std::string pause = pauseShown;

// The page is checked twice: as the bytes sent to the caller, and as the cells drawn on the
// sysop's console, where the colour is an attribute and not a sequence.
TEST(ColourCodes, EachCodeIsShownInItsOwnColour) {
    struct Code {
        char code;
        // The sequence without its leading escape, which is added when the expected text is built.
        const char* sequence;
        // The console's colour number, which is not in ANSI order: 1 is sent as 34 and 4 as 31.
        // From 8 up the sequence starts with 1 for bright, so 9 is 34 again, but bright.
        int colour;
        const char* name;
    };
    const Code codes[] = {
        {'1', "[0;34;40m", 1, "LIGHT BLUE"},    {'2', "[0;32;40m", 2, "LIGHT GREEN"},
        {'3', "[0;36;40m", 3, "LIGHT CYAN"},    {'4', "[0;31;40m", 4, "LIGHT RED"},
        {'5', "[0;35;40m", 5, "LIGHT MAGENTA"}, {'6', "[0;33;40m", 6, "LIGHT YELLOW"},
        {'7', "[0;37;40m", 7, "LIGHT WHITE"},   {'8', "[1;30;40m", 8, "GREY"},
        {'9', "[1;34;40m", 9, "BLUE"},          {'0', "[1;32;40m", 10, "GREEN"},
        {'!', "[1;36;40m", 11, "CYAN"},         {'@', "[1;31;40m", 12, "RED"},
        {'#', "[1;35;40m", 13, "MAGENTA"},      {'$', "[1;33;40m", 14, "YELLOW"},
        {'%', "[1;37;40m", 15, "WHITE"},
    };
    Node node;
    node.visit.line.answer(pausePrompt, "\r");
    showColourCodes(node.session());

    std::string expected = lightGreen + "C" + green + "O" + cyan + "L" + red + "O" + magenta + "R" + esc +
                           "[0;33;40m'" + esc + "[0;37;40mS " + esc + "[1;34;40m!" + crlf + lightGreen + "J" +
                           green + "ust like in " + lightGreen + "LORD " + white + "!" + crlf + lightGreen +
                           crlf;
    for (const Code& c : codes) {
        // The colour is sent twice in a row, once before the code and once before its name.
        const std::string colour = esc + c.sequence;
        expected += colour + c.code + " = " + colour + c.name + crlf;
    }
    expected += white + crlf + pause;
    EXPECT_EQ(node.visit.line.sent(), expected);

    for (const Code& c : codes) {
        const auto* row = node.console.find(std::string(1, c.code) + " = " + c.name);
        // Asserted because the lines below read through the pointer.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->cells[0].attr, terminal::attribute(c.colour, 0)) << c.name;
        // In a row such as 1 = LIGHT BLUE, cell 0 is the code and cell 4 the first letter of the
        // name, so both coloured pieces are checked.
        EXPECT_EQ(row->cells[4].attr, terminal::attribute(c.colour, 0)) << c.name;
    }
}

// Options 1 to 3 come back to the sysop's menu, even when a screen file is not there. Any other
// key goes back to the main menu, where the visit carries on.
TEST(SysopMenu, OptionsOneToThreeKeepTheSysopAnyOtherKeyLeaves) {
    Node node;
    DropFile drop;
    // Entries 6 and 7 are the caller's first and last name. Together they make him the sysop, for
    // whom S opens this menu.
    drop.lines[6] = "JANE";
    drop.lines[7] = "DOE";
    node.writeStandardFiles({}, drop);
    node.dir.write("INTRO1.ANS", "intro");
    node.dir.write("SCREEN1.ANS", "screen one");
    ScriptedLine& line = node.visit.line;
    const std::string mainPrompt = "(I,J,V,S,R) ";
    const std::string sysopPrompt = "(1,2,3,4,5) ";
    line.answer(morePrompt, " ");
    line.answer(mainPrompt, "s");
    line.answer(sysopPrompt, "1");
    line.answer(morePrompt, " ");
    line.answer(sysopPrompt, "2");  // no SCREEN2: reported, and the menu again
    line.answer(sysopPrompt, "3");
    line.answer(pausePrompt, "\r");
    line.answer(sysopPrompt, "5");
    // Each key gets a fresh trip through the main menu, so one that failed to leave would upset
    // the counts below.
    for (const std::string leave : {"\r", "x", "0", "9"}) {
        line.answer(mainPrompt, "S");
        line.answer(sysopPrompt, leave);
    }
    line.answer(mainPrompt, "R");
    node.run();

    const std::string& sent = line.sent();
    // The first stay shows the menu four times, for the keys 1, 2, 3 and 5. The other four stays
    // show it once each.
    EXPECT_EQ(count(sent, "SYSOP IS ON"), 4U + 4U);
    // Once on arrival, then once after each of the five stays in the sysop's menu.
    EXPECT_EQ(count(sent, mainPrompt), 1U + 5U);
    EXPECT_EQ(count(sent, "screen one"), 1U);
    EXPECT_EQ(count(sent, "LIGHT MAGENTA"), 1U);
    EXPECT_NE(node.dir.read("SYSOP.LOG").find("SCREEN2.ANS<<--- NOT FOUND"), std::string::npos);
    EXPECT_NE(sent.find("Y'ALL COME BACK SOON NOW!"), std::string::npos);
}

}  // namespace
}  // namespace sky::game
