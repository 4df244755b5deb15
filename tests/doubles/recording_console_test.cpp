#include "doubles/recording_console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sky::testing {
namespace {

// A console watching a screen that the test writes as the door would, a
// frame shown after every piece.
struct Watched {
    void text(const std::string& piece) {
        screen.write(piece);
        console.show(screen, false);
    }
    void line(const std::string& piece) {
        text(piece);
        screen.newLine();
        console.show(screen, false);
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> texts;
        for (const auto& row : console.rows()) {
            texts.push_back(row.text);
        }
        return texts;
    }

    VirtualClock clock;
    ScriptedConsole inner{clock};
    RecordingConsole console{inner, clock};
    terminal::Screen screen;
};

TEST(RecordingConsole, KeepsRowsAsTheyScrollIntoViewBlankAndRepeatedOnesIncluded) {
    Watched w;
    w.screen.setWindow(2, 23);
    std::vector<std::string> expected;
    for (int n = 1; n <= 40; ++n) {
        // Each line written in two pieces is still one row.
        w.text(n % 5 == 0 ? "" : "LINE ");
        w.line(n % 5 == 0 ? "" : std::to_string(n % 3));
        expected.push_back(n % 5 == 0 ? "" : "LINE " + std::to_string(n % 3));
    }
    EXPECT_EQ(w.rows(), expected);
    EXPECT_TRUE(w.console.showedTogether({"LINE 1", "LINE 2", "LINE 0", "LINE 1", ""}));
    EXPECT_FALSE(w.console.showedTogether({"LINE 1", "LINE 2", "LINE 0", "LINE 1", "LINE 2"}));
}

TEST(RecordingConsole, AClearedOrOverwrittenRowStaysAndTheNewTextFollowsIt) {
    Watched w;
    w.line("first");
    w.line("second");
    w.screen.locate(2, 1);
    w.line("SECOND");
    w.text("\f");
    w.line("");
    w.line("after the clear");
    EXPECT_EQ(w.rows(), (std::vector<std::string>{"first", "second", "SECOND", "", "after the clear"}));
}

TEST(RecordingConsole, AStatusLineBelowTheWindowIsWrittenOverInPlace) {
    Watched w;
    // As the door draws its status lines: the window set before it shows.
    w.screen.locate(24, 1);
    w.screen.write("TimeLeft: 30");
    w.screen.setWindow(2, 23);
    w.line("one");
    // As the door refreshes the minutes: the cursor back where it was.
    w.screen.locate(24, 1);
    w.screen.write("TimeLeft: 29");
    w.screen.locate(3, 1);
    w.line("two");
    EXPECT_EQ(w.rows(), (std::vector<std::string>{"one", "two", "TimeLeft: 29"}));
}

}  // namespace
}  // namespace sky::testing
