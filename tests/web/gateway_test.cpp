// skyhol-web without a browser: who may call, the limits, the frames it
// takes, the bytes both ways and the caller's address, the door's end, and a
// client that never reads.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "web/gateway_fixture.hpp"
#include "web/ws_client.hpp"

namespace sky::testing {
namespace {

using namespace std::chrono_literals;

// Says who called, then echoes what he types.
const std::string echoDoor = "printf 'peer=%s\\r\\n' \"$SKYHOL_PEER\"\nexec cat";

struct OriginCase {
    const char* name;
    std::vector<std::string> options;
    std::string origin;  // {port} is the gateway's
    bool admitted;
};

void PrintTo(const OriginCase& c, std::ostream* out) {
    *out << c.name;
}

struct Origins : ::testing::TestWithParam<OriginCase> {};

// The upgrade's status line, the request written by hand as a browser sends
// it, with the Origin given (none when empty).
std::string upgrade(const std::string& port, const std::string& origin) {
    Stream socket(connectTo(port));
    socket.type("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
                (origin.empty() ? "" : "Origin: " + origin + "\r\n") + "\r\n");
    if (!socket.waitFor("\r\n", 10s)) {
        return socket.output();
    }
    return socket.output().substr(0, socket.output().find("\r\n"));
}

TEST_P(Origins, OnlyThePagesOwnOrOneGivenMayCall) {
    NodeDirectory dir;
    Gateway gateway(standInDoor(dir, echoDoor), GetParam().options, {});
    ASSERT_TRUE(gateway.started());
    std::string origin = GetParam().origin;
    if (const auto at = origin.find("{port}"); at != std::string::npos) {
        origin.replace(at, 6, gateway.port());
    }
    EXPECT_EQ(upgrade(gateway.port(), origin),
              GetParam().admitted ? "HTTP/1.1 101 Switching Protocols" : "HTTP/1.0 403 Forbidden");
    EXPECT_EQ(gateway.output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, Origins,
    ::testing::Values(
        OriginCase{"PagesOwn", {}, "http://127.0.0.1:{port}", true},
        OriginCase{"PagesOwnOverTls", {}, "https://127.0.0.1:{port}", true},
        OriginCase{"Foreign", {}, "http://evil.example", false},
        OriginCase{"ForeignPort", {}, "http://127.0.0.1:1", false}, OriginCase{"None", {}, "", false},
        OriginCase{"Given", {"--origin=https://bbs.example.org"}, "https://bbs.example.org", true},
        OriginCase{"NotTheOneGiven", {"--origin=https://bbs.example.org"}, "https://bbs.example.net", false}),
    [](const ::testing::TestParamInfo<OriginCase>& c) { return c.param.name; });

TEST(Gateway, OnlyTheWebSocketPathUpgrades) {
    NodeDirectory dir;
    Gateway gateway(standInDoor(dir, echoDoor), {}, {});
    ASSERT_TRUE(gateway.started());
    WsClient client(gateway.port(), true, "/other");
    ASSERT_TRUE(client.until([&] { return client.connected() || client.closed(); }));
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(client.refusedWith(), 404);
}

TEST(Gateway, PassesBytesBothWaysAndHandsOverTheCallersAddress) {
    NodeDirectory dir;
    Gateway gateway(standInDoor(dir, echoDoor), {}, {});
    ASSERT_TRUE(gateway.started());
    WsClient client(gateway.port());
    ASSERT_TRUE(client.until([&] { return client.received().find("\r\n") != std::string::npos; }))
        << client.received();
    EXPECT_TRUE(client.received().starts_with("peer=127.0.0.1 ")) << client.received();
    EXPECT_NE(client.received().find_first_of("0123456789", 15), std::string::npos);
    const std::string keys = std::string("J\r\x08\xb1\xff\x00", 6);
    client.sendBinary(keys);
    ASSERT_TRUE(client.until([&] { return client.received().find(keys) != std::string::npos; }))
        << client.received();
}

TEST(Gateway, BelievesForwardedForOnlyFromATrustedProxy) {
    // The test stands in for the proxy, on 127.0.0.1. The echo door's first
    // line arrives in an unmasked frame, so its text is in the raw bytes.
    struct Case {
        std::vector<std::string> options;
        std::string peer;
    };
    for (const Case& c : std::vector<Case>{{{"--trust-proxy=127.0.0.1"}, "peer=203.0.113.5 0\r\n"},
                                           {{"--trust-proxy=192.0.2.1"}, "peer=127.0.0.1 "},
                                           {{}, "peer=127.0.0.1 "}}) {
        NodeDirectory dir;
        Gateway gateway(standInDoor(dir, echoDoor), c.options, {});
        ASSERT_TRUE(gateway.started());
        Stream socket(connectTo(gateway.port()));
        socket.type("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + gateway.port() +
                    "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                    "X-Forwarded-For: 198.51.100.7, 203.0.113.5\r\nOrigin: http://127.0.0.1:" +
                    gateway.port() + "\r\n\r\n");
        EXPECT_TRUE(socket.waitFor(c.peer, 10s)) << socket.output();
    }
}

TEST(Gateway, RefusesTextFramesWithAClose) {
    NodeDirectory dir;
    Gateway gateway(standInDoor(dir, echoDoor), {}, {});
    ASSERT_TRUE(gateway.started());
    WsClient client(gateway.port());
    ASSERT_TRUE(client.until([&] { return client.connected(); }));
    client.sendText("hello");
    ASSERT_TRUE(client.until([&] { return client.closed(); }));
    EXPECT_EQ(client.closeCode(), 1003);
    EXPECT_EQ(client.received().find("hello"), std::string::npos);
}

TEST(Gateway, TheDoorEndingClosesTheWebSocketNormallyAfterItsLastBytes) {
    NodeDirectory dir;
    Gateway gateway(standInDoor(dir, "printf 'Y\\047ALL COME BACK SOON NOW!\\r\\n'"), {}, {});
    ASSERT_TRUE(gateway.started());
    WsClient client(gateway.port());
    ASSERT_TRUE(client.until([&] { return client.closed(); }));
    EXPECT_EQ(client.received(), "Y'ALL COME BACK SOON NOW!\r\n");
    EXPECT_EQ(client.closeCode(), 1000);
}

TEST(Gateway, AHangUpClosesTheDoorsLineAtOnce) {
    NodeDirectory dir;
    // The stand-in tells, in a file, that its line reached its end.
    Gateway gateway(
        standInDoor(dir, "echo ready\ncat >/dev/null\necho carrier lost > '" + dir.path() + "/hung-up'"), {},
        {});
    ASSERT_TRUE(gateway.started());
    {
        WsClient client(gateway.port());
        ASSERT_TRUE(client.until([&] { return client.received() == "ready\n"; }));
        client.drop();
    }
    bool hungUp = false;
    for (int wait = 0; wait < 200 && !hungUp; ++wait) {
        hungUp = dir.exists("hung-up");
        if (!hungUp) {
            ::usleep(50'000);
        }
    }
    EXPECT_TRUE(hungUp);
}

TEST(Gateway, LimitsCallersPerAddressAndInAllWithAClearRefusal) {
    NodeDirectory dir;
    const std::string door = standInDoor(dir, echoDoor);
    struct Limit {
        std::vector<std::string> options;
        std::vector<std::string> frontDoorOptions;
        int admitted;
        std::string refusal;
    };
    const std::vector<Limit> limits = {
        {{}, {}, 2, "Too many connections from your address, try again later."},
        {{"--max-per-address=5"}, {"--nodes=3-5"}, 3, "All nodes are busy, try again later."},
        {{"--max-per-address=5", "--max-callers=1"}, {}, 1, "All nodes are busy, try again later."},
    };
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.admitted);
        Gateway gateway(door, limit.options, limit.frontDoorOptions);
        ASSERT_TRUE(gateway.started());
        std::vector<std::unique_ptr<WsClient>> callers;
        for (int caller = 0; caller < limit.admitted; ++caller) {
            callers.push_back(std::make_unique<WsClient>(gateway.port()));
            WsClient& c = *callers.back();
            ASSERT_TRUE(c.until([&] { return c.received().find("peer=") != std::string::npos; }));
        }
        WsClient turnedAway(gateway.port());
        ASSERT_TRUE(turnedAway.until([&] { return turnedAway.closed(); }));
        EXPECT_EQ(turnedAway.received(), limit.refusal + "\r\n");
        EXPECT_EQ(turnedAway.closeCode(), 1008);
        EXPECT_EQ(turnedAway.closeReason(), limit.refusal);

        // One who leaves makes room for another.
        callers.front()->drop();
        bool admitted = false;
        for (int attempt = 0; attempt < 50 && !admitted; ++attempt) {
            WsClient next(gateway.port());
            ASSERT_TRUE(next.until(
                [&] { return next.closed() || next.received().find("peer=") != std::string::npos; }));
            admitted = next.received().find("peer=") != std::string::npos;
        }
        EXPECT_TRUE(admitted);
    }
}

// The upgrade by hand over TCP, and then not a byte read: the gateway must
// stop reading from the door rather than hold what it writes.
TEST(Gateway, AClientThatNeverReadsKeepsTheGatewaysMemoryBounded) {
    NodeDirectory dir;
    const std::string written = dir.path() + "/written";
    // 64 MB, far beyond what the kernel's buffers and the gateway may hold.
    Gateway gateway(standInDoor(dir, "echo $$ > '" + written + ".pid'\nexec head -c 67108864 /dev/zero"), {},
                    {});
    ASSERT_TRUE(gateway.started());
    const long before = residentKb(gateway.pid());
    Stream socket(connectTo(gateway.port()));
    ASSERT_GE(socket.fd(), 0);
    const int small = 4096;
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_TRUE(socket.type("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + gateway.port() +
                            "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                            "Origin: http://127.0.0.1:" +
                            gateway.port() + "\r\n\r\n"));
    ASSERT_TRUE(socket.waitFor("\r\n\r\n", 10s)) << socket.output();
    ASSERT_TRUE(socket.output().starts_with("HTTP/1.1 101")) << socket.output();

    // The door's writes stall: how much it wrote stops growing.
    std::string pidText;
    for (int wait = 0; wait < 100 && pidText.empty(); ++wait) {
        pidText = readFile(written + ".pid");
        if (pidText.empty()) {
            ::usleep(50'000);
        }
    }
    ASSERT_FALSE(pidText.empty());
    const std::string io = "/proc/" + std::to_string(std::stol(pidText)) + "/io";
    const auto wrote = [&] {
        std::ifstream file(io);
        std::string name;
        long value = -1;
        while (file >> name >> value) {
            if (name == "wchar:") {
                return value;
            }
        }
        return -1L;
    };
    long last = -2;
    int still = 0;
    for (int sample = 0; sample < 300 && still < 5; ++sample) {
        ::usleep(50'000);
        const long now = wrote();
        still = now == last ? still + 1 : 0;
        last = now;
    }
    ASSERT_EQ(still, 5) << "the door's writes never stalled";
    EXPECT_LT(last, 8L * 1024 * 1024) << "the door wrote on while the client read nothing";
    EXPECT_LT(residentKb(gateway.pid()) - before, 2048) << "the gateway's memory grew";
}

}  // namespace
}  // namespace sky::testing
