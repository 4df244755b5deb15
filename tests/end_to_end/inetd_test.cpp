// The shipped inetd line, its port, user, paths and directory made the
// test's: inetutils' inetd on loopback starts skyhol-node for a client that
// speaks no telnet. inetd hands the connection over as standard error too, so
// every byte the client gets is counted.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "doubles/visit.hpp"
#include "end_to_end/front_end.hpp"

namespace sky::testing {
namespace {

using namespace std::chrono_literals;

// The example's one line that is not a comment.
std::string exampleLine() {
    std::istringstream example(readFile(SKY_EXAMPLES_DIR "/inetd.conf"));
    for (std::string line; std::getline(example, line);) {
        if (!line.empty() && line[0] != '#') {
            return line;
        }
    }
    return "";
}

bool replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
        return false;
    }
    text.replace(at, from.size(), to);
    return true;
}

TEST(Inetd, TheExampleLineGivesAVisitWhoseLineCarriesTheDoorsBytesAlone) {
    const Tools tools = findTools({"inetutils-inetd"});
    SKY_NEEDS(tools.missing);
    NodeDirectory dir;
    makeNode(dir.path(), {});
    std::filesystem::remove(dir.path() + "/INFO.1");  // the demo's local logon
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);

    std::optional<Child> inetd;
    std::string port;
    for (int attempt = 0; attempt < 5 && !inetd; ++attempt) {
        port = freePort();
        std::string line = exampleLine();
        ASSERT_TRUE(replaceOnce(line, "2323 ", "127.0.0.1:" + port + " ")) << line;
        ASSERT_TRUE(replaceOnce(line, " skyhollow ", std::string(" ") + user->pw_name + " ")) << line;
        ASSERT_TRUE(replaceOnce(line, "/usr/games/skyhol-node", SKY_NODE_WRAPPER)) << line;
        ASSERT_TRUE(replaceOnce(line, "/var/games/skyhollow", dir.path())) << line;
        writeFile(dir.path() + "/inetd.conf", line + "\n");
        inetd.emplace(
            std::vector<std::string>{tools["inetutils-inetd"], "-d", "--pidfile=" + dir.path() + "/pid",
                                     dir.path() + "/inetd.conf"},
            Child::Through::StandardError);
        if (!inetd->stream.waitFor("registered ", 10s)) {
            inetd.reset();
        }
    }
    ASSERT_TRUE(inetd) << "inetd never listened";

    Stream caller(connectTo(port));
    ASSERT_TRUE(caller.waitFor(" MORE ")) << caller.output();
    caller.type(" ");
    ASSERT_TRUE(caller.waitFor("(I,J,V,S,R) ")) << caller.output();
    caller.type("R");
    ASSERT_TRUE(caller.waitFor("Y'ALL COME BACK SOON NOW!......")) << caller.output();
    bool closed = false;
    for (int reads = 0; reads < 300 && !closed; ++reads) {
        closed = !caller.readSome(100);
    }
    EXPECT_TRUE(closed);
    ASSERT_TRUE(inetd->stream.waitFor("reaped, status 0")) << inetd->stream.output();

    // The offer of character mode, then the door: its first bytes clear the
    // screen.
    EXPECT_EQ(caller.output().rfind("\xff\xfb\x01\xff\xfb\x03\x1b[", 0), 0u) << caller.output();
    EXPECT_EQ(caller.output().find("skyhol"), std::string::npos) << "nothing of the wrapper's own";
    EXPECT_FALSE(dir.exists("INFO.1"));
    EXPECT_NE(dir.read("NODE1.LOG").find(" exited SKYHOLLOW IGM on "), std::string::npos);
}

}  // namespace
}  // namespace sky::testing
