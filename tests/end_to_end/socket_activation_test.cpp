// The door offered over telnet as the shipped units do it: systemd's socket
// activation, one skyhol-node a connection on a loopback port, in a LORD
// directory made from the demo node, and Debian's telnet client, on a
// pseudo-terminal, as the callers: two at once on two nodes, seen playing by
// skyhol-admin, and a third turned away while they play; the system log,
// in a /dev of the server's own, names each by his address and port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "doubles/visit.hpp"
#include "end_to_end/front_end.hpp"
#include "end_to_end/own_dev.hpp"
#include "end_to_end/private_mounts.hpp"

namespace sky::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string farewell = "Y'ALL COME BACK SOON NOW!......";
const std::string busy = "All nodes are busy, try again later.\r\n";

std::string localPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return "";
    }
    return std::to_string(ntohs(address.sin_port));
}

struct Mode {
    const char* name;
    std::vector<std::string> options;
    std::string enter;  // what ends a key for the client
};

void PrintTo(const Mode& mode, std::ostream* out) {
    *out << mode.name;
}

struct SocketActivation : ::testing::TestWithParam<Mode> {
    Tools tools = findTools({"systemd-socket-activate", "telnet"});
    NodeDirectory dir;
    std::string port;
    std::optional<Child> server;
    std::optional<SystemLogSocket> systemLog;

    void serve() {
        if (privateMountsRefused().empty()) {
            systemLog.emplace(dir.path() + "/log.sock");
        }
        makeNode(dir.path(), {});
        // The demo's own drop file is a local logon's, which the wrapper
        // would leave alone: its nodes are the callers'.
        fs::remove(dir.path() + "/INFO.1");
        std::vector<std::string> words = {SKY_NODE_WRAPPER, "--lord-dir=" + dir.path(), "--nodes=2"};
        words.insert(words.end(), GetParam().options.begin(), GetParam().options.end());
        // A port found free may be taken before the server binds it.
        for (int attempt = 0; attempt < 5 && !server; ++attempt) {
            port = freePort();
            std::vector<std::string> command = {tools["systemd-socket-activate"], "--inetd", "--accept",
                                                "--listen=127.0.0.1:" + port};
            command.insert(command.end(), words.begin(), words.end());
            if (systemLog) {
                command = withOwnDev(dir.path() + "/log.sock", dir.path(), command);
            }
            server.emplace(command, Child::Through::StandardError);
            if (!server->stream.waitFor("Listening on 127.0.0.1:" + port, 10s)) {
                server.reset();
            }
        }
        ASSERT_TRUE(server) << "systemd-socket-activate never listened";
    }

    // The wrappers the server started, by the pids it told.
    std::vector<pid_t> spawned() const {
        std::vector<pid_t> pids;
        const std::string& log = server->stream.output();
        const std::regex told("as PID ([0-9]+)\\.");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), told); it != std::sregex_iterator();
             ++it) {
            pids.push_back(static_cast<pid_t>(std::stol((*it)[1])));
        }
        return pids;
    }

    void TearDown() override {
        if (!server) {
            return;
        }
        // A wrapper stopped passes the stop on to its door, then clears up.
        for (const pid_t pid : spawned()) {
            ::kill(pid, SIGTERM);
            for (int wait = 0; wait < 100 && ::kill(pid, 0) == 0; ++wait) {
                server->stream.readSome(100);
            }
            ::kill(pid, SIGKILL);
        }
    }

    void arrive(Child& caller) {
        Stream& screen = caller.stream;
        ASSERT_TRUE(screen.waitFor(" MORE ")) << screen.output();
        screen.type(" " + GetParam().enter);
        ASSERT_TRUE(screen.waitFor("(I,J,V,S,R) ")) << screen.output();
    }

    void leave(Child& caller) {
        Stream& screen = caller.stream;
        screen.type("R" + GetParam().enter);
        ASSERT_TRUE(screen.waitFor(farewell)) << screen.output();
        EXPECT_TRUE(caller.ended(30s)) << screen.output();
    }
};

TEST_P(SocketActivation, TwoTelnetCallersPlayAtOnceOnTwoNodesAndAThirdIsTurnedAway) {
    SKY_NEEDS(tools.missing);
    ASSERT_NO_FATAL_FAILURE(serve());
    Child first({tools["telnet"], "127.0.0.1", port}, Child::Through::Terminal);
    ASSERT_NO_FATAL_FAILURE(arrive(first));
    Child second({tools["telnet"], "127.0.0.1", port}, Child::Through::Terminal);
    ASSERT_NO_FATAL_FAILURE(arrive(second));
    for (const char* name : {"INFO.1", "INFO.2", "SKYHOL.LCK"}) {
        EXPECT_TRUE(dir.exists(name)) << name;
    }
    const auto checked = runToEnd({SKY_ADMIN_PROGRAM, "-d", dir.path(), "check"});
    ASSERT_TRUE(checked);
    EXPECT_NE(checked->find("playing now: node 1, 2"), std::string::npos) << *checked;

    // A client that speaks first, as telnet does on its own port, still gets
    // the whole text before the close.
    Stream third(connectTo(port));
    const std::string thirdPort = localPort(third.fd());
    third.type("\xff\xfd\x03");
    ASSERT_TRUE(third.waitFor(busy)) << third.output();
    bool closed = false;
    for (int reads = 0; reads < 100 && !closed; ++reads) {
        closed = !third.readSome(100);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(third.output(), busy);
    EXPECT_FALSE(dir.exists("INFO.3"));

    ASSERT_NO_FATAL_FAILURE(leave(first));
    ASSERT_NO_FATAL_FAILURE(leave(second));
    ASSERT_TRUE(server->stream.waitFor("died with code 75")) << server->stream.output();
    for (int ended = 0; ended < 2; ++ended) {
        ASSERT_TRUE(server->stream.waitFor("died with code 0")) << server->stream.output();
    }
    for (const char* name : {"INFO.1", "INFO.2"}) {
        EXPECT_FALSE(dir.exists(name)) << name;
    }
    for (const char* log : {"NODE1.LOG", "NODE2.LOG"}) {
        EXPECT_EQ(count(dir.read(log), " exited SKYHOLLOW IGM on "), 1u) << log;
    }
    // Both are the template's guest, account 2.
    EXPECT_EQ(count(dir.read("MAIL2.DAT"), "***** YOU are stopped by a messenger"), 2u);

    SKY_NEEDS(systemLog ? std::string() : "the system log's lines unchecked: " + privateMountsRefused());
    const std::string& told = systemLog->received();
    for (const char* node : {"1", "2"}) {
        SCOPED_TRACE(node);
        EXPECT_TRUE(std::regex_search(
            told, std::regex(std::string("<30>.* skyhol-node\\[[0-9]+\\]: node ") + node +
                             ": skyhol57 starts for GUEST CALLER from 127\\.0\\.0\\.1 port [0-9]+\n")))
            << told;
        EXPECT_TRUE(std::regex_search(
            told, std::regex(std::string(": node ") + node +
                             ": the visit of GUEST CALLER from 127\\.0\\.0\\.1 port [0-9]+ has ended\n")))
            << told;
    }
    EXPECT_NE(told.find("; turned away a caller from 127.0.0.1 port " + thirdPort + "\n"), std::string::npos)
        << told;
}

// The units as the build makes them for installing, as systemd reads them,
// ExecStart= the front door as built.
TEST(PackagedUnits, AreValidForSystemd) {
    const Tools tools = findTools({"systemd-analyze"});
    SKY_NEEDS(tools.missing);
    NodeDirectory dir;
    const std::string service = std::regex_replace(readFile(SKY_UNITS_DIR "/skyhol-node@.service"),
                                                   std::regex("\nExecStart=/[^ ]*/skyhol-node "),
                                                   std::string("\nExecStart=") + SKY_NODE_WRAPPER + " ");
    ASSERT_NE(service.find(std::string("\nExecStart=") + SKY_NODE_WRAPPER + " --lord-dir=/"),
              std::string::npos)
        << service;
    writeFile(dir.path() + "/skyhol-node@.service", service);
    const std::string socket = readFile(SKY_UNITS_DIR "/skyhol-node.socket");
    for (const char* bound : {"\nMaxConnections=", "\nMaxConnectionsPerSource="}) {
        EXPECT_NE(socket.find(bound), std::string::npos) << bound;
    }
    writeFile(dir.path() + "/skyhol-node.socket", socket);
    // Unknown keys are only warned of: the report must be empty.
    Child verify({tools["systemd-analyze"], "verify", "--man=no", dir.path() + "/skyhol-node.socket",
                  dir.path() + "/skyhol-node@.service"},
                 Child::Through::Output);
    ASSERT_TRUE(verify.ended(60s));
    EXPECT_EQ(verify.status(), 0) << verify.stream.output();
    EXPECT_EQ(verify.stream.output(), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, SocketActivation,
                         ::testing::Values(Mode{"LineMode", {}, "\r"},
                                           Mode{"CharacterMode", {"--telnet"}, ""}),
                         [](const ::testing::TestParamInfo<Mode>& mode) { return mode.param.name; });

}  // namespace
}  // namespace sky::testing
