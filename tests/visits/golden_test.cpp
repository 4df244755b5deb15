// Whole visits of each release held byte for byte against their stored
// transcripts (tests/golden/); scripts/golden.sh rewrites them.
#include "doubles/golden.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "doubles/caller.hpp"
#include "doubles/node.hpp"

namespace sky {
namespace {

using testing::Node;
using testing::pick;

// Each program runs with each script below, and every pair gets its own Node and DropFile, so one
// run leaves nothing behind for the next.
struct Program {
    const char* name;
    // Held as a function and called inside the test, so building this table needs no finished
    // Release.
    const Release& (*release)();
};

const Program programs[] = {
    {"skyhol57", releases::release057},
    {"skyhol54", releases::release054},
    {"skyhol53", releases::release053},
};

struct Script {
    const char* name;
    // Called before the files are written, so edits to the drop file made here reach the visit.
    std::function<void(Node&, testing::DropFile&)> setUp;
};

// Bound by reference and read when a script runs, so this table does not depend on the string
// being constructed first.
const std::string& pause = testing::pausePrompt;

const Script scripts[] = {
    {"menu-return",
     [](Node& node, testing::DropFile&) {
         // Replies hang on prompt text, not on a time; a fragment such as "(I,J" is enough to
         // match.
         node.visit.line.answer(" MORE ", "\r");
         node.visit.line.answer("(I,J", "R");
     }},
    {"sysop-menu",
     [](Node& node, testing::DropFile& drop) {
         drop.lines[6] = "JANE";
         drop.lines[7] = "DOE";
         auto& line = node.visit.line;
         line.answer(" MORE ", "\r");
         line.answer("(I,J", "S");
         line.answer("(1,2,3,4,5) ", "1");
         // Choice 1 ends in a MORE prompt of its own, after which the option list asks again.
         line.answer(" MORE ", "\r");
         line.answer("(1,2,3,4,5) ", "5");
         line.answer("(I,J", "R");
     }},
    {"idle-at-menu", [](Node& node, testing::DropFile&) { node.visit.line.answer(" MORE ", "\r"); }},
    // The sack of gold, then the wanted poster with the fairy claimed.
    {"journey-fairy",
     [](Node& node, testing::DropFile& drop) {
         drop.lines[3] = "FAIRY YES";
         // The draws are fixed in sequence: an extra draw in the journey would shift the values
         // behind it and change the transcript.
         node.visit.random = testing::ScriptedRandom({0.5F, pick(6, 8), 0.5F});
         auto& line = node.visit.line;
         line.answer(" MORE ", "\r");
         line.answer("(I,J", "j");
         line.answer(pause, "\r");
         line.answer("(C,R) ", "C");
         line.answer("[Y/N] ", "Y");
         line.answer(pause, "\r");
         line.answer("(C,R) ", "R");
         line.answer("(I,J", "R");
     }},
};

TEST(GoldenVisits, EachProgramSendsItsTranscriptAndMail) {
    for (const Program& program : programs) {
        for (const Script& script : scripts) {
            Node node(program.release());
            testing::DropFile drop;
            script.setUp(node, drop);
            node.writeStandardFiles({}, drop);
            node.dir.write("INTRO1.ANS", "\x1b[2J\x1b[1;33mSKY HOLLOW\r\n");
            node.dir.write("SCREEN1.ANS", "\x1b[1;36mSCREEN ONE\r\n");
            EXPECT_EQ(node.run("1"), 0);
            // For example "skyhol57-menu-return", with ".mail" added for the mail; renaming a
            // program or script parts it from its stored transcript.
            const std::string name = std::string(program.name) + "-" + script.name;
            EXPECT_TRUE(testing::matchesGolden(name, node.visit.line.sent()));
            EXPECT_TRUE(
                testing::matchesGolden(name + ".mail", node.dir.read("MAIL" + drop.lines[0] + ".DAT")));
        }
    }
}

}  // namespace
}  // namespace sky
