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
    std::vector<std::string> expected{""};  // row 1, above the window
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

}  // namespace
}  // namespace sky::testing
