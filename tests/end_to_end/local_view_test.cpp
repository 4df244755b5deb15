// The local logon as the sysop sees it: the door on a terminal emulator
// (tmux, on a socket of the test's own) of 25 and of 24 rows, its screen
// read back as text and the sysop's keys sent as a keyboard sends them.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "doubles/visit.hpp"
#include "end_to_end/front_end.hpp"

namespace sky::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class Tmux {
public:
    Tmux(std::string program, const std::string& dir) : program_(std::move(program)), dir_(dir) {
        // The door's own screen is the one read, not one it may switch back
        // from.
        writeFile(dir + "/tmux.conf", "set -g alternate-screen off\n");
    }
    ~Tmux() {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
        }
    }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    bool start(int rows, const std::string& command) {
        if (!run({"new-session", "-d", "-x", "80", "-y", std::to_string(rows), "-s", "visit", "-c", dir_,
                  command})) {
            return false;
        }
        const auto pid = run({"display-message", "-p", "-t", "visit", "#{pid}"});
        server_ = pid ? static_cast<pid_t>(std::atoi(pid->c_str())) : -1;
        return server_ > 0;
    }

    // The screen's rows as text.
    std::vector<std::string> screen() {
        std::vector<std::string> rows;
        std::istringstream text(run({"capture-pane", "-p", "-t", "visit"}).value_or(""));
        for (std::string row; std::getline(text, row);) {
            rows.push_back(row);
        }
        return rows;
    }
    std::string text() {
        std::string all;
        for (const std::string& row : screen()) {
            all += row + "\n";
        }
        return all;
    }

    // Reads the screen until it shows `wanted`, for at most `patience`.
    bool waitFor(const std::string& wanted, std::chrono::seconds patience = 30s) {
        for (const auto until = Clock::now() + patience; Clock::now() < until;) {
            if (text().find(wanted) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    void press(const std::string& key) { run({"send-keys", "-t", "visit", key}); }

private:
    std::optional<std::string> run(std::vector<std::string> words) {
        words.insert(words.begin(), {program_, "-S", dir_ + "/tmux.sock", "-f", dir_ + "/tmux.conf"});
        return runToEnd(words);
    }

    std::string program_;
    std::string dir_;
    pid_t server_ = -1;
};

// The time-left figure of the status line, or -1 when none is shown.
int timeLeft(const std::vector<std::string>& rows, std::size_t statusRow) {
    if (rows.size() <= statusRow) {
        return -1;
    }
    const auto figure = numberAfter(rows[statusRow], "TimeLeft:");
    return figure ? static_cast<int>(*figure) : -1;
}

// Waits for the figure to leave `from`; the figure it then shows.
int nextTimeLeft(Tmux& tmux, std::size_t statusRow, int from) {
    for (const auto until = Clock::now() + 10s; Clock::now() < until;) {
        const int now = timeLeft(tmux.screen(), statusRow);
        if (now != from) {
            return now;
        }
        std::this_thread::sleep_for(50ms);
    }
    return from;
}

TEST(LocalView, TheSysopsScreenHoldsTheWindowAndTheStatusLinesAndTakesHisKeys) {
    const Tools tools = findTools({"tmux"});
    SKY_NEEDS(tools.missing);
    for (const int rows : {25, 24}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        NodeDirectory dir;
        makeNode(dir.path(), {{8, "0"}});
        Tmux tmux(tools["tmux"], dir.path());
        // The shell tells the door's exit status: tmux itself now and then
        // misses the end of a pane's program. It then waits for the hang-up.
        ASSERT_TRUE(
            tmux.start(rows, std::string("'") + SKY_DOOR_PROGRAM + "' 1; echo \"door ended: $?\"; exec cat"));
        ASSERT_TRUE(tmux.waitFor("SKYHOLLOW IGM DOOR  v 0.57\nLast Compiled : 01-19-96\n")) << tmux.text();
        ASSERT_TRUE(tmux.waitFor(" MORE ")) << tmux.text();
        tmux.press("Space");
        ASSERT_TRUE(tmux.waitFor("OTHER WORLDS (I,J,V,S,R)")) << tmux.text();

        // The menu in the text window, the two status lines below it.
        const std::vector<std::string> screen = tmux.screen();
        ASSERT_EQ(screen.size(), static_cast<std::size_t>(rows)) << tmux.text();
        const std::size_t status = screen.size() - 2;
        EXPECT_EQ(screen[status].rfind(" Baud:(LOCAL)    COM#: 0   SKYHOLLOW IGM DOOR  v 0.57", 0), 0U);
        EXPECT_EQ(screen[status + 1],
                  " User:[SYSOP DEMO**********]   Node#: 1   [F1]=TimeUp  [F2]=TimeDn   [F10]=BBS");
        const auto menu = std::find_if(
            screen.begin(), screen.begin() + static_cast<std::ptrdiff_t>(status),
            [](const std::string& row) { return row.rfind("OTHER WORLDS (I,J,V,S,R)", 0) == 0; });
        EXPECT_NE(menu, screen.begin() + static_cast<std::ptrdiff_t>(status)) << tmux.text();

        // F1 and F2 move the figure by five minutes; the clock may take one
        // more meanwhile.
        const int before = timeLeft(screen, status);
        ASSERT_GT(before, 5) << tmux.text();
        tmux.press("F1");
        const int up = nextTimeLeft(tmux, status, before);
        EXPECT_TRUE(up == before + 5 || up == before + 4) << before << " then " << up;
        tmux.press("F2");
        const int down = nextTimeLeft(tmux, status, up);
        EXPECT_TRUE(down == up - 5 || down == up - 6) << up << " then " << down;

        tmux.press("F10");
        EXPECT_TRUE(tmux.waitFor("Y'ALL COME BACK SOON NOW!......")) << tmux.text();
        EXPECT_TRUE(tmux.waitFor("door ended: 0")) << tmux.text();
        EXPECT_NE(dir.read("NODE1.LOG").find(" exited SKYHOLLOW IGM on "), std::string::npos);
        EXPECT_EQ(mailCommands(dir.read("MAIL1.DAT")), MailCommands{});
    }
}

}  // namespace
}  // namespace sky::testing
