// Whole visits of each release held byte for byte against their stored
// transcripts (tests/golden/); scripts/golden.sh rewrites them.
#include "doubles/golden.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "doubles/node.hpp"

namespace sky {
namespace {

using testing::Node;

struct Program {
    const char* name;
    const releases::Release& (*release)();
};

const Program programs[] = {
    {"skyhol57", releases::release057},
    {"skyhol54", releases::release054},
    {"skyhol53", releases::release053},
};

struct Script {
    const char* name;
    bool sysop;
    std::function<void(testing::ScriptedLine&)> caller;
};

const Script scripts[] = {
    {"menu-return", false,
     [](testing::ScriptedLine& line) {
         line.answer(" MORE ", "\r");
         line.answer("(I,J", "R");
     }},
    {"sysop-menu", true,
     [](testing::ScriptedLine& line) {
         line.answer(" MORE ", "\r");
         line.answer("(I,J", "S");
         line.answer("(1,2,3,4,5) ", "1");
         line.answer(" MORE ", "\r");
         line.answer("(1,2,3,4,5) ", "5");
         line.answer("(I,J", "R");
     }},
    {"idle-at-menu", false, [](testing::ScriptedLine& line) { line.answer(" MORE ", "\r"); }},
};

TEST(GoldenVisits, EachProgramSendsItsTranscript) {
    for (const Program& program : programs) {
        for (const Script& script : scripts) {
            Node node(program.release());
            testing::DropFile drop;
            if (script.sysop) {
                drop.lines[6] = "JANE";
                drop.lines[7] = "DOE";
            }
            node.writeStandardFiles({}, drop);
            node.dir.write("INTRO1.ANS", "\x1b[2J\x1b[1;33mSKY HOLLOW\r\n");
            node.dir.write("SCREEN1.ANS", "\x1b[1;36mSCREEN ONE\r\n");
            script.caller(node.visit.line);
            EXPECT_EQ(node.run("1"), 0);
            EXPECT_TRUE(testing::matchesGolden(std::string(program.name) + "-" + script.name,
                                               node.visit.line.sent()));
        }
    }
}

}  // namespace
}  // namespace sky
