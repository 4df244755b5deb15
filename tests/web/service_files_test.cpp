// What the package ships around the gateway: its units as systemd reads
// them, the gateway taking its socket from systemd as the socket unit hands
// it over, and the nginx example as nginx reads it.
#include <gtest/gtest.h>

#include <regex>

#include "web/gateway_fixture.hpp"
#include "web/ws_client.hpp"

namespace sky::testing {
namespace {

using namespace std::chrono_literals;

TEST(GatewayUnits, AreValidForSystemd) {
    const Tools tools = findTools({"systemd-analyze"});
    SKY_NEEDS(tools.missing);
    NodeDirectory dir;
    // As built: ExecStart= names the installed program, here the built one.
    std::string service = readFile(SKY_UNITS_DIR "/skyhol-web.service");
    const std::string installed = "ExecStart=" SKY_INSTALLED_BIN_DIR "/skyhol-web ";
    ASSERT_NE(service.find(installed), std::string::npos);
    service.replace(service.find(installed), installed.size(), "ExecStart=" SKY_WEB_GATEWAY " ");
    writeFile(dir.path() + "/skyhol-web.service", service);
    writeFile(dir.path() + "/skyhol-web.socket", readFile(SKY_UNITS_DIR "/skyhol-web.socket"));
    Child verify({tools["systemd-analyze"], "verify", "--man=no", dir.path() + "/skyhol-web.socket",
                  dir.path() + "/skyhol-web.service"},
                 Child::Through::Output);
    ASSERT_TRUE(verify.ended(60s));
    EXPECT_EQ(verify.status(), 0) << verify.stream.output();
    EXPECT_EQ(verify.stream.output(), "");
}

TEST(GatewayUnits, TheGatewayServesOnTheSocketSystemdPasses) {
    const Tools tools = findTools({"systemd-socket-activate"});
    SKY_NEEDS(tools.missing);
    NodeDirectory dir;
    const std::string door = standInDoor(dir, "printf 'peer=%s\\r\\n' \"$SKYHOL_PEER\"\nexec cat");
    std::optional<Child> server;
    std::string port;
    for (int attempt = 0; attempt < 5 && !server; ++attempt) {
        port = freePort();
        // No --listen: the socket is systemd's or none.
        server.emplace(
            std::vector<std::string>{tools["systemd-socket-activate"], "--listen=127.0.0.1:" + port,
                                     SKY_WEB_GATEWAY, "--web-dir=" SKY_WEB_DIR, "--front-door=" + door},
            Child::Through::StandardError);
        if (!server->stream.waitFor("Listening on 127.0.0.1:" + port, 10s)) {
            server.reset();
        }
    }
    ASSERT_TRUE(server);
    WsClient client(port);
    ASSERT_TRUE(client.until([&] { return client.received().find("\r\n") != std::string::npos; }));
    EXPECT_TRUE(client.received().starts_with("peer=127.0.0.1 ")) << client.received();
    // The page from the same socket.
    Stream page(connectTo(port));
    page.type("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n");
    EXPECT_TRUE(page.waitFor("skyhollow.js", 10s)) << page.output();
}

TEST(NginxExample, PassesNginxsOwnCheck) {
    const Tools tools = findTools({"nginx", "openssl"});
    SKY_NEEDS(tools.missing);
    NodeDirectory dir;
    // A certificate of its own in place of the snakeoil one the example names.
    ASSERT_TRUE(runToEnd(
        {tools["openssl"], "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=bbs.example.org",
         "-days", "1", "-keyout", dir.path() + "/key.pem", "-out", dir.path() + "/cert.pem"},
        60s));
    std::string site = readFile(SKY_EXAMPLES_DIR "/nginx-skyhol-web.conf");
    site = std::regex_replace(site, std::regex("/etc/ssl/certs/ssl-cert-snakeoil.pem"),
                              dir.path() + "/cert.pem");
    site = std::regex_replace(site, std::regex("/etc/ssl/private/ssl-cert-snakeoil.key"),
                              dir.path() + "/key.pem");
    writeFile(dir.path() + "/site.conf", site);
    writeFile(dir.path() + "/nginx.conf",
              "pid " + dir.path() + "/nginx.pid;\nerror_log " + dir.path() +
                  "/error.log;\nevents {}\nhttp {\n    access_log off;\n    include " + dir.path() +
                  "/site.conf;\n}\n");
    Child check({tools["nginx"], "-t", "-q", "-p", dir.path(), "-e", dir.path() + "/error.log", "-c",
                 dir.path() + "/nginx.conf"},
                Child::Through::Output);
    ASSERT_TRUE(check.ended(30s));
    EXPECT_EQ(check.status(), 0) << check.stream.output() << readFile(dir.path() + "/error.log");
}

}  // namespace
}  // namespace sky::testing
