// The real program as a small board runs it: a telnet server on loopback
// starts it on a pseudo-terminal and hangs up when it exits, and Debian's
// telnet client, itself on a pseudo-terminal, is the caller.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>

#include "doubles/visit.hpp"
#include "end_to_end/front_end.hpp"

namespace sky::testing {
namespace {

using namespace std::chrono_literals;

const std::string pauseEnd = "\xDB\xB2\xB1\xB0";

struct Telnet : ::testing::Test {
    Tools tools = findTools({"telnetd", "socat", "telnet"});
    NodeDirectory dir;
    std::string port;
    std::optional<Child> server;

    // One connection on a free loopback port, then the server is done; the
    // caller is COM1 under a FOSSIL driver, so the door speaks on its
    // standard input and output.
    void serve() {
        makeNode(dir.path(), {{8, "1"}, {11, "FOSSIL"}});
        // The door's pid is kept so that a failed run can end it too.
        const std::string wrapper = dir.path() + "/door.sh";
        writeFile(wrapper, "#!/bin/sh\necho $$ > '" + dir.path() + "/door.pid'\ncd '" + dir.path() +
                               "' && exec '" + SKY_DOOR_PROGRAM + "' 1\n");
        ASSERT_EQ(::chmod(wrapper.c_str(), 0755), 0);
        server.emplace(
            std::vector<std::string>{tools["socat"], "-d", "-d", "TCP-LISTEN:0,bind=127.0.0.1,reuseaddr",
                                     "EXEC:" + tools["telnetd"] + " -E " + wrapper},
            Child::Through::StandardError);
        ASSERT_TRUE(server->started());
        ASSERT_TRUE(server->stream.waitFor("listening on AF=2 127.0.0.1:")) << server->stream.output();
        ASSERT_TRUE(server->stream.waitFor("\n", 5s)) << server->stream.output();
        const std::string& log = server->stream.output();
        const std::size_t at = log.find("127.0.0.1:") + 10;
        port = log.substr(at, log.find_first_not_of("0123456789", at) - at);
    }

    void TearDown() override {
        if (!server) {
            return;  // skipped, or failed before the server was up
        }
        EXPECT_TRUE(server->ended(30s)) << server->stream.output();
        EXPECT_NE(readFile(dir.path() + "/NODE1.LOG").find(" exited SKYHOLLOW IGM on "), std::string::npos);
        if (HasFailure()) {
            const pid_t door = static_cast<pid_t>(std::atoi(readFile(dir.path() + "/door.pid").c_str()));
            if (door > 0) {
                ::kill(door, SIGKILL);
            }
        }
    }
};

TEST_F(Telnet, InCharacterModeTheOldMansRewardReachesTheMailAsTold) {
    SKY_NEEDS(tools.missing);
    ASSERT_NO_FATAL_FAILURE(serve());
    Child caller({tools["telnet"], "127.0.0.1", port}, Child::Through::Terminal);
    Stream& screen = caller.stream;
    ASSERT_TRUE(screen.waitFor(" MORE ")) << screen.output();
    screen.type(" ");
    ASSERT_TRUE(screen.waitFor("(I,J,V,S,R) ")) << screen.output();
    screen.type("I");
    ASSERT_TRUE(screen.waitFor("(A,Q,L) ")) << screen.output();
    screen.type("q");
    // His question, his story, the title screen, and the talk.
    for (int pause = 0; pause < 4; ++pause) {
        ASSERT_TRUE(screen.waitFor(pauseEnd)) << screen.output();
        screen.type("\r");
    }
    ASSERT_TRUE(screen.waitFor("(I,J,V,S,R) ")) << screen.output();
    screen.type("R");
    ASSERT_TRUE(screen.waitFor("Y'ALL COME BACK SOON NOW!......")) << screen.output();
    EXPECT_TRUE(caller.ended(30s)) << screen.output();

    const std::string& told = screen.output();
    EXPECT_NE(told.find("STATUS : NEW PLAYER"), std::string::npos);
    const auto earned = numberAfter(told, "EXPERIENCE ");
    const auto reward = numberAfter(told, "You recieve ");
    ASSERT_TRUE(earned && reward) << told;
    EXPECT_EQ(numberAfter(told, "BONUS POINTS "), 0);
    EXPECT_EQ(numberAfter(told, "GOLD "), 0);
    // A new player's own additions are not told; the talk's reward is.
    const MailCommands expected{{'S', 10}, {'D', 2}, {',', 2}, {':', 2}, {'E', *earned + *reward}};
    EXPECT_EQ(mailCommands(readFile(dir.path() + "/MAIL1.DAT")), expected);
}

TEST_F(Telnet, InLineModeACallerWhoEndsEveryKeyWithEnterStillReachesTheFarewell) {
    SKY_NEEDS(tools.missing);
    ASSERT_NO_FATAL_FAILURE(serve());
    Child caller({tools["telnet"], "127.0.0.1", port}, Child::Through::Terminal);
    Stream& screen = caller.stream;
    ASSERT_TRUE(screen.waitFor(" MORE ")) << screen.output();
    screen.type("\x1d");  // telnet's escape to its own command prompt
    ASSERT_TRUE(screen.waitFor("telnet> ")) << screen.output();
    screen.type("mode line\r");
    screen.type(" \r");
    ASSERT_TRUE(screen.waitFor("(I,J,V,S,R) ")) << screen.output();
    screen.type("R\r");
    ASSERT_TRUE(screen.waitFor("Y'ALL COME BACK SOON NOW!......")) << screen.output();
    EXPECT_TRUE(caller.ended(30s)) << screen.output();
    EXPECT_EQ(mailCommands(readFile(dir.path() + "/MAIL1.DAT")), MailCommands{})
        << "nothing won, nothing told";
}

}  // namespace
}  // namespace sky::testing
