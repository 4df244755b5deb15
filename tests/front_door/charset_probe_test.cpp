// The charset probe against a caller's terminal on the other end of a
// socket pair: it waits for the question, then answers as that terminal
// would, with keys of his after the answer that the door must never see.
#include "front_door/charset_probe.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace sky::front_door {
namespace {

using namespace std::chrono_literals;
using terminal::LineCharset;

// Everything `fd` gives until `text` has come, for at most 10 seconds.
std::string readUntil(int fd, const std::string& text) {
    std::string got;
    for (int reads = 0; reads < 100 && got.find(text) == std::string::npos; ++reads) {
        pollfd ready{fd, POLLIN, 0};
        char buffer[64];
        if (::poll(&ready, 1, 100) == 1) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return got;
}

TEST(CharsetProbe, TheCursorsColumnAfterOneGlyphTellsTheCharset) {
    const struct {
        const char* terminal;
        std::string answer;  // nothing: no answer
        LineCharset found;
    } cases[] = {
        {"UTF-8: one glyph, column 2", "\x1b[24;2R", LineCharset::Utf8},
        {"CP437: three glyphs, column 4", "\x1b[1;4R", LineCharset::Cp437},
        {"after a telnet client's answer and a report cut short", "\xff\xfd\x01\x1b[1;|\x1b[1;2R",
         LineCharset::Utf8},
        {"no answer", "", LineCharset::Cp437},
        {"garbage", "hello\x1b[;R\x1b[1;2", LineCharset::Cp437},
        {"another column", "\x1b[1;3R", LineCharset::Cp437},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.terminal);
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        std::string asked;
        std::thread caller([&] {
            asked = readUntil(pair[1], std::string(probeAsk));
            if (!c.answer.empty()) {
                // His key after the answer comes in the same write.
                const std::string keys = c.answer + "J";
                EXPECT_EQ(::write(pair[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
            }
            asked += readUntil(pair[1], std::string(probeClear));
        });
        EXPECT_EQ(probeCharset(pair[0], pair[0], 1s), c.found);
        caller.join();
        EXPECT_EQ(asked, std::string(probeAsk) + std::string(probeClear));
        // What he sent meanwhile is gone: the door's first read finds nothing.
        pollfd ready{pair[0], POLLIN, 0};
        EXPECT_EQ(::poll(&ready, 1, 0), 0);
        ::close(pair[0]);
        ::close(pair[1]);
    }
}

TEST(CharsetProbe, ACallerGoneBeforeHeAnswersIsCp437AtOnce) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ::shutdown(pair[1], SHUT_WR);
    // A minute's patience: only the hang-up can end the wait in time.
    EXPECT_EQ(probeCharset(pair[0], pair[0], 60s), LineCharset::Cp437);
    ::close(pair[0]);
    ::close(pair[1]);
}

}  // namespace
}  // namespace sky::front_door
