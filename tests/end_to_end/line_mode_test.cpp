// A caller whose client sends each line whole, ENTER and all, as telnet in
// line mode and many terminal programs do: the door is on a loopback TCP
// connection as its standard input and output (socat hands it over and
// execs it), and the test is the client, which never speaks telnet.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "doubles/visit.hpp"
#include "end_to_end/front_end.hpp"

namespace sky::testing {
namespace {

using namespace std::chrono_literals;

const std::string farewell = "Y'ALL COME BACK SOON NOW!......";

// Every question the visit may ask, by the text it ends with.
const std::vector<std::string> prompts = {
    " MORE ",         "(I,J,V,S,R) ", "\xDB\xB2\xB1\xB0", "(C,R) ", "[Y/N] ",
    "MAKE A WISH   ", "K,B,N",        "(1,2,3,4,5) ",     "(Y/N) ",
};

// What the messenger must carry of the totals the stats screen showed.
MailCommands deliveryOf(const std::string& told) {
    const struct {
        const char* label;
        char code;
        long most;
    } rows[] = {
        {"STRENGTH : ", 'M', 32767},  {"CHARM : ", '}', 32767},    {"DEFENCE : ", 'D', 32767},
        {"FOREST FIGHTS : ", ',', 5}, {"HUMAN FIGHTS : ", ':', 3}, {"HITPOINTS : ", ';', 32767},
        {"SKILL : ", 'S', 32767},     {"LAYS : ", '{', 1},         {"EXPERIENCE : ", 'E', 2147483647},
        {"GOLD : ", 'G', 2147483647}, {"KIDS : ", 'K', 1},         {"BONUS POINTS : ", 'b', 2147483647},
    };
    MailCommands mail;
    for (const auto& row : rows) {
        const auto total = numberAfter(told, row.label);
        if (total && *total > 0) {
            mail[row.code] = std::min(*total, row.most);
        }
    }
    return mail;
}

TEST(LineModeCaller, EveryQuestionOfAJourneyWaitsForTheCallersOwnLine) {
    const Tools tools = findTools({"socat", "sh"});
    SKY_NEEDS(tools.missing);
    NodeDirectory dir;
    // COM1 under a FOSSIL driver: the door speaks on standard input and
    // output. The intro carries a 0xFF, which a caller who never spoke
    // telnet must get once.
    makeNode(dir.path(), {{8, "1"}, {11, "FOSSIL"}});
    const std::string intro = "\x1b[2JWELCOME \xff TRAVELLER\r\n";
    writeFile(dir.path() + "/INTRO1.ANS", intro);
    const std::string wrapper = dir.path() + "/door.sh";
    writeFile(wrapper, "#!/bin/sh\ncd '" + dir.path() + "' && exec '" + SKY_DOOR_PROGRAM + "' 1\n");
    ASSERT_EQ(::chmod(wrapper.c_str(), 0755), 0);
    // nofork: socat execs the door with the accepted connection as its
    // standard input and output, so the server's pid is the door's.
    Child door(
        {tools["socat"], "-d", "-d", "TCP-LISTEN:0,bind=127.0.0.1,reuseaddr", "EXEC:" + wrapper + ",nofork"},
        Child::Through::StandardError);
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.stream.waitFor("listening on AF=2 127.0.0.1:")) << door.stream.output();
    ASSERT_TRUE(door.stream.waitFor("\n", 5s)) << door.stream.output();
    const std::string& log = door.stream.output();
    const std::size_t at = log.find("127.0.0.1:") + 10;
    Stream screen(connectTo(log.substr(at, log.find_first_not_of("0123456789", at) - at)));
    ASSERT_GE(screen.fd(), 0);

    std::vector<std::string> menuChoices = {"J", "S", "R"};
    std::vector<std::string> sysopChoices = {"4", "5"};
    std::vector<std::string> waiting = prompts;
    waiting.push_back(farewell);
    std::size_t from = 0;
    int answered = 0;
    for (; answered < 200; ++answered) {
        const int which = screen.waitForAny(waiting, from);
        ASSERT_GE(which, 0) << screen.output();
        const std::string& prompt = waiting[static_cast<std::size_t>(which)];
        if (prompt == farewell) {
            break;
        }
        // The door waits at this prompt: nothing of its own comes after it
        // until the caller's line does.
        for (const std::string& later : waiting) {
            ASSERT_EQ(screen.output().find(later, from), std::string::npos)
                << "\"" << prompt << "\" answered without the caller:\n"
                << screen.output().substr(from);
        }
        std::string keys;
        if (prompt == "(I,J,V,S,R) " || prompt == "(1,2,3,4,5) ") {
            auto& choices = prompt == "(I,J,V,S,R) " ? menuChoices : sysopChoices;
            ASSERT_FALSE(choices.empty()) << screen.output();
            keys = choices.front();
            choices.erase(choices.begin());
        } else if (prompt == "(C,R) ") {
            keys = "C";
        } else if (prompt == "[Y/N] ") {
            keys = "Y";
        } else if (prompt == "MAKE A WISH   ") {
            keys = "1";
        } else if (prompt == "K,B,N" || prompt == "(Y/N) ") {
            keys = "N";  // leave the lodge; the stats as they are
        }
        ASSERT_TRUE(screen.type(keys + "\r\n"));
    }
    EXPECT_TRUE(door.ended(30s));
    EXPECT_EQ(door.status(), 0);
    screen.readWhileBusy(50ms, 5s);

    const std::string& told = screen.output();
    EXPECT_EQ(told.substr(0, intro.size()), intro);
    EXPECT_TRUE(menuChoices.empty() && sysopChoices.empty()) << told;
    // The day's ten encounters, each chosen by the caller; every question
    // answered Y had its Y.
    EXPECT_EQ(count(told, "(C,R) "), 10U) << told;
    for (const char* notChosen : {"KEEP YOUR STINKIN", "You just IGNORE", "It vanishes before"}) {
        EXPECT_EQ(told.find(notChosen), std::string::npos) << notChosen;
    }
    EXPECT_EQ(count(told, "K,B,N"), count(told, "LEAVE this PLACE"));
    EXPECT_EQ(mailCommands(readFile(dir.path() + "/MAIL1.DAT")), deliveryOf(told)) << told;
    EXPECT_NE(readFile(dir.path() + "/NODE1.LOG").find(" exited SKYHOLLOW IGM on "), std::string::npos);
}

}  // namespace
}  // namespace sky::testing
