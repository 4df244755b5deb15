// What a caller sends in one write, as pastes and line-mode clients do, at
// the prompts of whole visits of the three programs: the keys answer the
// prompt they were typed at, and every prompt after it waits for the
// caller's own answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "doubles/caller.hpp"
#include "doubles/node.hpp"

namespace sky {
namespace {

using testing::Node;
using testing::pick;

const std::string more = " MORE ";
const std::string menu = "(I,J";
const std::string& pause = testing::pausePrompt;
const std::string goOn = "(C,R) ";
const std::string yesNo = "[Y/N] ";
const std::string wish = "MAKE A WISH   ";

// What the caller is shown, by a word each, in the order it was shown.
const std::pair<std::string, std::string> marks[] = {
    {more, "more"},
    {menu, "menu"},
    {"You take the road", "road"},
    {pause, "pause"},
    {goOn, "go-on"},
    {yesNo, "y/n"},
    {wish, "wish"},
    {"GOLD COINS AWARDED", "reward"},
    {"KEEP YOUR STINKIN", "refused"},
    {"You easily fix the WAGON", "fixed"},
    {"VANISH'S", "vanished"},
    {"It vanishes", "gone"},
    {"NO INPUT", "idle"},
    {"Y'ALL COME BACK", "bye"},
};

std::string course(const std::string& sent) {
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const auto& [text, word] : marks) {
        for (std::size_t at = sent.find(text); at != std::string::npos; at = sent.find(text, at + 1)) {
            found.emplace_back(at, word);
        }
    }
    std::sort(found.begin(), found.end());
    std::string words;
    for (const auto& [at, word] : found) {
        words += (words.empty() ? "" : " ") + word;
    }
    return words;
}

struct Burst {
    const char* name;
    std::vector<float> draws;  // the sack's gold, the encounter, what it draws
    // The caller's answers in order, each typed in one write once its
    // prompt has come; the burst is one of them.
    std::vector<std::pair<std::string, std::string>> typed;
    std::array<std::string, 3> course;  // 0.57, 0.54, 0.53 (empty: as 0.54)
};

const std::string toTheJourney = "more menu road pause go-on";

const Burst bursts[] = {
    {"XJR at the main menu: X, then the menu waits",
     {},
     {{more, "\r"}, {menu, "XJR"}, {menu, "R"}},
     {"more menu menu bye", "more menu menu bye", ""}},
    {"RC at the journey's question: back to the menu, which waits",
     {0.5F},
     {{more, "\r"}, {menu, "J"}, {pause, "\r"}, {goOn, "RC"}, {menu, "R"}},
     {toTheJourney + " menu bye", toTheJourney + " menu bye", ""}},
    {"C and CR LF: the poster's question waits",
     {0.5F, pick(6, 8), 0.5F},
     {{more, "\r"},
      {menu, "J"},
      {pause, "\r"},
      {goOn, "C\r\n"},
      {yesNo, "Y"},
      {pause, "\r"},
      {goOn, "R"},
      {menu, "R"}},
     {toTheJourney + " y/n reward pause go-on menu bye", toTheJourney + " y/n reward pause go-on menu bye",
      ""}},
    {"C and CR: the wagon's question waits",
     {0.5F, pick(3, 8)},
     {{more, "\r"},
      {menu, "J"},
      {pause, "\r"},
      {goOn, "C\r"},
      {yesNo, "Y"},
      {pause, "\r"},
      {goOn, "R"},
      {menu, "R"}},
     {toTheJourney + " y/n fixed pause go-on menu bye", toTheJourney + " y/n fixed pause go-on menu bye",
      ""}},
    {"C and CR LF: the pouch's question waits",
     {0.5F, pick(4, 8), 0.5F},
     {{more, "\r"},
      {menu, "J"},
      {pause, "\r"},
      {goOn, "C\r\n"},
      {yesNo, "Y"},
      {pause, "\r"},
      {goOn, "R"},
      {menu, "R"}},
     {toTheJourney + " y/n vanished pause go-on menu bye",
      toTheJourney + " y/n vanished pause go-on menu bye", ""}},
    {"1 and CR at the well: wish 1, then the pause waits",
     {0.5F, pick(1, 8)},
     {{more, "\r"},
      {menu, "J"},
      {pause, "\r"},
      {goOn, "C"},
      {wish, "1\r"},
      {pause, "\r"},
      {goOn, "R"},
      {menu, "R"}},
     {toTheJourney + " wish pause go-on menu bye", toTheJourney + " wish pause go-on menu bye", ""}},
    {"a line-mode J at the main menu: the journey's first pause waits",
     {0.5F},
     {{more, "\r"}, {menu, "J\r\n"}, {pause, "\r"}, {goOn, "R"}, {menu, "R"}},
     {toTheJourney + " menu bye", toTheJourney + " menu bye", ""}},
    // Only what comes with a CR is the rest of its ENTER.
    {"a lone LF at the journey's question, after the pause's CR: it answers, and the journey ends",
     {0.5F},
     {{more, "\r"}, {menu, "J"}, {pause, "\r"}, {goOn, "\n"}, {menu, "R"}},
     {toTheJourney + " menu bye", toTheJourney + " menu bye", ""}},
    {"a lone NUL at the journey's question, after the pause's CR: it answers, and the journey ends",
     {0.5F},
     {{more, "\r"}, {menu, "J"}, {pause, "\r"}, {goOn, std::string(1, '\0')}, {menu, "R"}},
     {toTheJourney + " menu bye", toTheJourney + " menu bye", ""}},
    // Where MORE waits for ENTER, x and R are keys it ignores.
    {"xR at a MORE prompt: nothing has ended the visit",
     {},
     {{more, "xR"}, {menu, "R"}},
     {"more menu bye", "more idle bye", ""}},
};

TEST(Bursts, KeysSentInOneWriteAnswerOnlyThePromptTheyWereTypedAt) {
    for (const Burst& burst : bursts) {
        const auto releases = testing::everyRelease();
        for (std::size_t i = 0; i < releases.size(); ++i) {
            Node node(*releases.at(i));
            testing::DropFile drop;
            drop.lines[3] = "FAIRY YES";
            node.writeStandardFiles({}, drop);
            node.dir.write("INTRO1.ANS", "intro");
            node.visit.random = testing::ScriptedRandom(burst.draws);
            for (const auto& [prompt, keys] : burst.typed) {
                node.visit.line.answer(prompt, keys);
            }
            EXPECT_EQ(node.run("1"), 0);
            std::string seen = course(node.visit.line.sent());
            if (node.visit.line.unread() != 0) {
                seen += " (keys left unread)";  // a leftover took their prompt
            }
            const std::string& expected = burst.course[i].empty() ? burst.course[1] : burst.course[i];
            EXPECT_EQ(seen, expected) << burst.name << " in " << node.release.identity.programVersion;
        }
    }
}

}  // namespace
}  // namespace sky
