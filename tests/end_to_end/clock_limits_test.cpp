// The idle and time limits on the real program and its real clocks, both the
// wall clock and the one its waits use, run twenty times as fast.
#include <glob.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "doubles/visit.hpp"
#include "end_to_end/door_process.hpp"
#include "end_to_end/front_end.hpp"

namespace sky::testing {
namespace {

using namespace std::chrono_literals;

// libfaketime, preloaded into the door itself so that its pid is the door's.
std::string fakeTimeLibrary() {
    for (const char* pattern : {"/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
                                "/usr/local/lib/faketime/libfaketime.so.1"}) {
        glob_t found{};
        std::string path;
        if (::glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
            path = found.gl_pathv[0];
        }
        ::globfree(&found);
        if (!path.empty()) {
            return path;
        }
    }
    return {};
}

// Each text must come after the one before it.
void expectInOrder(const std::string& output, const std::vector<std::string>& texts) {
    std::size_t at = 0;
    for (const std::string& text : texts) {
        const std::size_t found = output.find(text, at);
        ASSERT_NE(found, std::string::npos) << "\"" << text << "\" after byte " << at << " of\n" << output;
        at = found + text.size();
    }
}

TEST(ClockLimits, EachLimitWarnsThenEndsTheVisitInOrder) {
    const std::string library = fakeTimeLibrary();
    SKY_NEEDS(std::string(
        library.empty() ? "missing: libfaketime (scripts/install-deps.sh installs every tool)" : ""));
    const char* asan = std::getenv("ASAN_OPTIONS");
    const struct {
        const char* name;
        const char* minutesLeft;
        std::vector<std::string> keys;  // after the introduction's MORE
        std::vector<std::string> told;
    } cases[] = {
        {"idle at the main menu",
         "60",
         {},
         {"(I,J,V,S,R) \r\n", "NO INPUT in  1 minute(s).... RETURNING to LORD\r\n",
          "Wake up TURDBRAIN!\r\n"}},
        // The High Chancellor's offer waits three hours: the time limit
        // comes first.
        {"out of time at the High Chancellor's offer",
         "5",
         {"V", " "},
         {"\a\x1b[1;33;40m** You have  3 minutes remaining! **\r\n",
          "** You have  2 minutes remaining! **\r\n", "** You have  1 minutes remaining! **\r\n",
          "** You have  0 minutes remaining! **\r\n", "\a\x1b[1;31;40m*** TIME LIMIT EXCEEDED! ***\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NodeDirectory dir;
        makeNode(dir.path(), {{4, c.minutesLeft}, {8, "1"}, {11, "FOSSIL"}});
        // The preloaded library comes before the sanitizer's runtime.
        const std::string sanitizer = std::string("ASAN_OPTIONS=") +
                                      (asan != nullptr ? std::string(asan) + ":" : "") +
                                      "verify_asan_link_order=0";
        DoorProcess door(SKY_DOOR_PROGRAM, {"1"}, dir.path(),
                         {.environment = {"LD_PRELOAD=" + library, "FAKETIME=+0 x20",
                                          "FAKETIME_DONT_FAKE_MONOTONIC=0", sanitizer}});
        ASSERT_TRUE(door.waitFor(" MORE ")) << door.output();
        door.type(" ");
        ASSERT_TRUE(door.waitFor("(I,J,V,S,R) ")) << door.output();
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            const std::size_t from = door.output().size();
            door.type(c.keys[i]);
            const char* next = i + 1 < c.keys.size() ? " MORE " : "Do you accept? [Y/N] ";
            ASSERT_TRUE(door.waitForAfter(from, next)) << door.output();
        }
        ASSERT_TRUE(door.waitFor("Y'ALL COME BACK SOON NOW!......\r\n", 60s)) << door.output();
        EXPECT_EQ(door.wait(), 0);
        std::vector<std::string> told = c.told;
        told.push_back("Y'ALL COME BACK SOON NOW!......\r\n");
        expectInOrder(door.output(), told);
        EXPECT_NE(dir.read("NODE1.LOG").find(" exited SKYHOLLOW IGM on "), std::string::npos);
        EXPECT_EQ(mailCommands(dir.read("MAIL1.DAT")), MailCommands{});
    }
}

}  // namespace
}  // namespace sky::testing
