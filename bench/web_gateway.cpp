// What skyhol-web adds to a call: key to first byte back through the gateway
// against straight TCP to the same front door, in turns in one run; the
// gateway's own memory for each open caller; and its processor time and
// wake-ups with idle callers connected. The front door is `cat`, which
// answers each key with itself, so the door's own time is not in the figures.
//   web_gateway [idle seconds, at most 120]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "door_run.hpp"
#include "figures.hpp"
#include "web/gateway_fixture.hpp"
#include "web/ws_client.hpp"

using namespace sky::bench;
using namespace sky::testing;

extern char** environ;

namespace {

constexpr int keys = 2000;
constexpr int idleCallers = 8;

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// The front door straight on TCP: one `cat` on the accepted connection.
struct DirectDoor {
    int client = -1;
    pid_t pid = -1;
    bool start() {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return false;
        }
        client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(client, reinterpret_cast<sockaddr*>(&address), size) != 0) {
            return false;
        }
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const int line = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, line, 0);
        posix_spawn_file_actions_adddup2(&files, line, 1);
        char cat[] = "/bin/cat";
        char* argv[] = {cat, nullptr};
        const bool spawned = ::posix_spawn(&pid, cat, &files, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&files);
        ::close(line);
        return spawned;
    }
    // Nanoseconds from a key to its echo, or -1.
    double key() const {
        const std::int64_t start = nowNanos();
        if (::write(client, "J", 1) != 1) {
            return -1;
        }
        pollfd ready{client, POLLIN, 0};
        char back = 0;
        if (::poll(&ready, 1, 5000) != 1 || ::read(client, &back, 1) != 1) {
            return -1;
        }
        return static_cast<double>(nowNanos() - start);
    }
    ~DirectDoor() {
        if (client >= 0) {
            ::close(client);  // cat reads its end and exits
        }
    }
};

double webKey(WsClient& client) {
    const std::size_t before = client.received().size();
    const std::int64_t start = nowNanos();
    client.sendBinary("J");
    if (!client.until([&] { return client.received().size() > before; }, std::chrono::seconds(5))) {
        return -1;
    }
    return static_cast<double>(nowNanos() - start);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = std::clamp(argc > 1 ? std::atoi(argv[1]) : 60, 1, 120);
    NodeDirectory dir;
    Gateway gateway("/bin/cat", {"--max-callers=16", "--max-per-address=16"}, {});
    DirectDoor direct;
    if (!gateway.started() || !direct.start()) {
        std::printf("the gateway or the direct door did not start\n");
        return 1;
    }
    auto web = std::make_unique<WsClient>(gateway.port());
    if (!web->until([&] { return web->connected(); })) {
        std::printf("the page's WebSocket did not connect\n");
        return 1;
    }
    std::vector<double> straight;
    std::vector<double> through;
    for (int key = 0; key < keys; ++key) {
        const double a = direct.key();
        const double b = webKey(*web);
        if (a < 0 || b < 0) {
            std::printf("a key had no answer\n");
            return 1;
        }
        straight.push_back(a / 1e6);
        through.push_back(b / 1e6);
    }
    std::printf(
        "key to first byte, straight TCP: p50 %.3f ms, p99 %.3f ms; through skyhol-web: p50 %.3f ms, "
        "p99 %.3f ms\n",
        percentile(straight, 0.5), percentile(straight, 0.99), percentile(through, 0.5),
        percentile(through, 0.99));
    bool met = report("key to first byte, added by skyhol-web (p50)",
                      percentile(through, 0.5) - percentile(straight, 0.5), 0.3, "ms");
    met = report("key to first byte, added by skyhol-web (p99)",
                 percentile(through, 0.99) - percentile(straight, 0.99), 1.0, "ms") &&
          met;
    web.reset();

    // The callers answer the gateway's pings while this serves them.
    std::vector<std::unique_ptr<WsClient>> callers;
    const auto serve = [&](std::int64_t nanos) {
        const std::int64_t from = nowNanos();
        while (nowNanos() - from < nanos) {
            for (auto& c : callers) {
                c->until([] { return false; }, std::chrono::seconds(0));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };

    // Memory: the gateway's resident size with the callers open against
    // without; each caller has had a screenful through. They come a few
    // seconds apart, as callers do, so that their pings fall apart too.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = residentKb(gateway.pid());
    const std::string screen(4000, 'x');
    for (int caller = 0; caller < idleCallers; ++caller) {
        callers.push_back(std::make_unique<WsClient>(gateway.port()));
        WsClient& c = *callers.back();
        c.sendBinary(screen);
        if (!c.until([&] { return c.received().size() >= screen.size(); })) {
            std::printf("caller %d had no answer\n", caller + 1);
            return 1;
        }
        serve(30'000'000'000 / idleCallers);
    }
    const long after = residentKb(gateway.pid());
    met = report("skyhol-web's memory per open caller", static_cast<double>(after - before) / idleCallers,
                 1024, "kB") &&
          met;

    // Idle: the first round of pings in the gateway's life pulls that code
    // in from the disk; the steady cost is measured after it.
    serve(35'000'000'000);
    const std::int64_t cpuBefore = cpuNanos(gateway.pid());
    const std::int64_t wakesBefore = voluntarySwitches(gateway.pid());
    const std::int64_t start = nowNanos();
    serve(static_cast<std::int64_t>(seconds) * 1'000'000'000);
    const double wall = static_cast<double>(nowNanos() - start);
    const double cpu = static_cast<double>(cpuNanos(gateway.pid()) - cpuBefore);
    const double wakes = static_cast<double>(voluntarySwitches(gateway.pid()) - wakesBefore);
    met = report("skyhol-web with 8 idle callers (core share)", 100.0 * cpu / wall, 0.005, "%") && met;
    // A ping to each caller every 30 s and its answer, and nothing else.
    met = report("skyhol-web with 8 idle callers: wake-ups a minute", wakes * 60e9 / wall, 4.0 * idleCallers,
                 "/min", true) &&
          met;
    callers.clear();
    gateway.stop();
    return met ? 0 : 1;
}
