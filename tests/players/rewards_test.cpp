// Bonus points: the draw, the texts and a total that cannot wrap.
#include "players/rewards.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "doubles/node.hpp"
#include "session/session.hpp"

namespace sky::players {
namespace {

const std::string esc = "\x1b";

TEST(BonusPoints, DrawsOneToAHundredThousandAndShowsTheNewTotal) {
    struct Case {
        float fraction;
        std::int32_t before;
        std::int32_t after;
    };
    // The draw behaves as the whole part of fraction * 100000, plus 1: 0.5 gives 50001, so 7
    // becomes 50008, and 0.999999 still reaches 100000. In the last row the same 50001 would pass
    // the int32 limit, so the total stops at the maximum.
    const Case cases[] = {
        {0.0F, 0, 1},
        {0.5F, 7, 50008},
        {0.999999F, 0, 100000},
        {0.5F, std::numeric_limits<std::int32_t>::max() - 5, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        testing::Node node;
        node.visit.random = testing::ScriptedRandom({c.fraction});
        Session& s = node.session();
        s.totals.bonusPoints = c.before;
        awardBonusPoints(s);
        EXPECT_EQ(s.totals.bonusPoints, c.after) << c.fraction;
        // The tail alone is compared, which leaves open what is sent before the total.
        EXPECT_TRUE(node.visit.line.sent().ends_with(esc + "[1;32;40mYou now have " + esc + "[1;33;40m " +
                                                     std::to_string(c.after) + " " + esc +
                                                     "[0;35;40mBONUS POINTS!\r\n"))
            << c.fraction;
    }
}

}  // namespace
}  // namespace sky::players
