// The tests that need private mounts, run where the machine refuses them (a
// filter in the way of unshare and mount, as in a container without
// CAP_SYS_ADMIN): each skips and says what failed, and fails under CI.
#include <gtest/gtest.h>

#include "end_to_end/front_end.hpp"

namespace sky::testing {
namespace {

using namespace std::chrono_literals;

struct Refused {
    const char* program;
    const char* filter;
};
const Refused refused[] = {
    {SKY_SERIAL_TEST, "SerialCaller.*"},
    {SKY_FULL_DISK_TEST, "FullDisk.*"},
};

TEST(PrivateMountsRefused, EachTestSkipsSayingWhatFailedAndFailsUnderCi) {
    const Tools tools = findTools({"env"});
    SKY_NEEDS(tools.missing);
    for (const Refused& test : refused) {
        for (const bool ci : {false, true}) {
            Child child({tools["env"], ci ? "CI=true" : "CI=", SKY_WITHOUT_NAMESPACES, test.program,
                         std::string("--gtest_filter=") + test.filter},
                        Child::Through::Output);
            ASSERT_TRUE(child.started());
            ASSERT_TRUE(child.ended(60s)) << child.stream.output();
            const std::string& output = child.stream.output();
            SKY_NEEDS(std::string(child.status() == 125 ? output : ""));
            SCOPED_TRACE(std::string(test.filter) + (ci ? " under CI" : "") + ":\n" + output);
            EXPECT_NE(output.find("no private mounts here: unshare("), std::string::npos);
            EXPECT_NE(output.find(": Operation not permitted"), std::string::npos);
            if (ci) {
                EXPECT_NE(child.status(), 0);
                EXPECT_NE(output.find("[  FAILED  ] "), std::string::npos);
            } else {
                EXPECT_EQ(child.status(), 0);
                EXPECT_NE(output.find("[  SKIPPED ] "), std::string::npos);
                EXPECT_EQ(output.find("[  FAILED  ] "), std::string::npos);
            }
        }
    }
}

}  // namespace
}  // namespace sky::testing
