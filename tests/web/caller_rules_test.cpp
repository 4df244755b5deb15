// Who may call: the Origin against the Host and the origins given, the
// address behind a proxy, the limits; and the command line's node count.
#include "web/caller_rules.hpp"

#include <gtest/gtest.h>

#include "web/gateway_options.hpp"

namespace sky::web {
namespace {

TEST(OriginAllowed, ThePagesOwnOrOneGivenOnly) {
    const std::vector<std::string> given = {"https://bbs.example.org/"};
    struct Case {
        const char* origin;
        const char* host;
        bool allowed;
    };
    for (const Case& c : std::vector<Case>{
             {"http://127.0.0.1:8023", "127.0.0.1:8023", true},
             {"https://BBS.example.org", "bbs.example.org", true},  // behind a TLS proxy
             {"http://127.0.0.1:8023", "127.0.0.1:8024", false},
             {"http://127.0.0.1:8023.evil.example", "127.0.0.1:8023", false},
             {"ftp://127.0.0.1:8023", "127.0.0.1:8023", false},
             {"null", "127.0.0.1:8023", false},
             {"", "127.0.0.1:8023", false},
             {"http://", "", false},
             {"https://bbs.example.org", "10.1.2.3:8023", true},  // given
             {"https://bbs.example.org.evil.example", "10.1.2.3:8023", false},
         }) {
        EXPECT_EQ(originAllowed(c.origin, c.host, given), c.allowed) << c.origin << " for " << c.host;
    }
}

TEST(CallerAddress, ForwardedForOnlyFromATrustedProxyAndOnlyItsOwnEntry) {
    const std::vector<std::string> proxies = {"127.0.0.1", "::1"};
    EXPECT_EQ(callerAddress("127.0.0.1", "203.0.113.5", proxies), "203.0.113.5");
    // The caller may send a header of his own; the proxy appends the truth.
    EXPECT_EQ(callerAddress("::1", "198.51.100.7, 203.0.113.5", proxies), "203.0.113.5");
    EXPECT_EQ(callerAddress("192.0.2.9", "203.0.113.5", proxies), "192.0.2.9");
    EXPECT_EQ(callerAddress("127.0.0.1", "", proxies), "127.0.0.1");
    EXPECT_EQ(callerAddress("127.0.0.1", "203.0.113.5; rm -rf", proxies), "127.0.0.1");
    EXPECT_EQ(callerAddress("127.0.0.1", "2001:db8::1", proxies), "2001:db8::1");
}

TEST(CallerCount, LimitsInAllAndPerAddressAndFreesOnLeaving) {
    CallerCount count(3, 2);
    EXPECT_EQ(count.admit("a"), Admission::Admitted);
    EXPECT_EQ(count.admit("a"), Admission::Admitted);
    EXPECT_EQ(count.admit("a"), Admission::AddressFull);
    EXPECT_EQ(count.admit("b"), Admission::Admitted);
    EXPECT_EQ(count.admit("c"), Admission::GatewayFull);
    count.leave("a");
    EXPECT_EQ(count.admit("c"), Admission::Admitted);
    count.leave("nobody");  // never admitted: nothing changes
    EXPECT_EQ(count.total(), 3);
}

TEST(GatewayOptions, ParsedWithTheFrontDoorsOwnAfterTheDashes) {
    GatewayOptions defaults;
    defaults.webDir = "/w";
    defaults.frontDoor = "/f";
    const auto parsed =
        parseGatewayOptions({"--listen=[::1]:9000", "--origin=https://a", "--origin=https://b",
                             "--max-per-address=3", "--", "--nodes=2-5", "--origin=x"},
                            defaults);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->listen, "[::1]:9000");
    EXPECT_EQ(parsed.options->origins, (std::vector<std::string>{"https://a", "https://b"}));
    EXPECT_EQ(parsed.options->maxPerAddress, 3);
    EXPECT_EQ(parsed.options->frontDoorOptions, (std::vector<std::string>{"--nodes=2-5", "--origin=x"}));
    EXPECT_EQ(frontDoorNodeCount(parsed.options->frontDoorOptions), 4);
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--listen"}, {"--max-callers=0"}, {"--max-callers=9x"}, {"--origin="}, {"--colour=red"}}) {
        EXPECT_FALSE(parseGatewayOptions(bad, defaults).options) << bad.front();
    }
    EXPECT_EQ(frontDoorNodeCount({}), 4);
    EXPECT_EQ(frontDoorNodeCount({"--nodes=6"}), 6);
    EXPECT_EQ(frontDoorNodeCount({"--nodes", "3-4"}), 2);
    EXPECT_EQ(frontDoorNodeCount({"--node=7"}), 1);
}

}  // namespace
}  // namespace sky::web
