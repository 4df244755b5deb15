// A journey inside a whole visit: chosen from the main menu, and what it
// changed handed back to the host at the exit.
#include <gtest/gtest.h>

#include "doubles/text_helpers.hpp"
#include "journey_fixture.hpp"

namespace sky {
namespace {

using testing::DropFile;
using testing::linesOf;
using testing::Node;
using testing::pausePrompt;
using testing::pick;

TEST(JourneyVisit, AClaimedFairyGoesBackToTheHostAsFairyNo) {
    Node node;
    DropFile drop;
    // Index 3 is the fairy's line both in the drop file read at the start and in the INFO.1
    // written at the exit.
    drop.lines[3] = "FAIRY YES";
    node.writeStandardFiles({}, drop);
    node.dir.write("INTRO1.ANS", "intro");
    node.visit.random = testing::ScriptedRandom({0.5F, pick(6, 8), 0.5F});
    auto& line = node.visit.line;
    line.answer(" MORE ", " ");
    line.answer("(I,J,V,S,R) ", "j");
    // This pause is the sack's, since a fresh visit has not found it yet. The next one follows the
    // reward.
    line.answer(pausePrompt, "\r");
    line.answer("(C,R) ", "C");
    line.answer("REWARD ? [Y/N] ", "Y");
    line.answer(pausePrompt, "\r");
    line.answer("(C,R) ", "R");
    line.answer("(I,J,V,S,R) ", "R");
    EXPECT_EQ(node.run("1"), 0);
    EXPECT_TRUE(testing::containsInOrder(
        testing::plain(line.sent()),
        {"You take the road to SKY HOLLOW", "You find a sack with  50001 GOLD COINS",
         "5,000,000 GOLD COINS AWARDED", "(C,R) ", "(I,J,V,S,R) ", "Y'ALL COME BACK"}));
    const std::vector<std::string> written = linesOf(node.dir.read("INFO.1"));
    // The size is asserted, not just expected, because written[3] would be out of range in a
    // shorter file.
    ASSERT_EQ(written.size(), 14U);
    EXPECT_EQ(written[3], "FAIRY NO");
}

}  // namespace
}  // namespace sky
