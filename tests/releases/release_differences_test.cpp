// What a caller or the sysop sees differently in the three programs, one row
// per difference, each observed the same way in every release.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/endings.hpp"
#include "doubles/golden.hpp"
#include "doubles/node.hpp"
#include "players/player_file.hpp"
#include "players/stats.hpp"
#include "session/file_check.hpp"
#include "terminal/input.hpp"
#include "terminal/more_prompt.hpp"

namespace sky {
namespace {

using testing::Node;
using testing::pick;

// The rows the sysop was shown, from `first` up to and not including
// `last`, empty rows left out.
std::string rowsBetween(const Node& node, const std::string& first, const std::string& last) {
    // `inside` stays set once a row starts with `first`, so `last` counts only from there on. If
    // `first` never shows, the result is empty; if `last` never follows, the rows run to the end
    // of the console.
    std::string shown;
    bool inside = false;
    for (const auto& row : node.console.rows()) {
        inside = inside || row.text.starts_with(first);
        if (inside && row.text.starts_with(last)) {
            break;
        }
        if (inside && !row.text.empty()) {
            shown += row.text + "|";
        }
    }
    return shown;
}

// A visit at the main menu, left again with R.
void visitAndReturn(Node& node, const testing::Configuration& config = {},
                    const testing::DropFile& drop = {}) {
    // Files and answer must be in place before run, which plays the visit through. The prompt is
    // matched by "(I,J" because the long form (I,J,V,S,R) and the short form (I,J,R) both start
    // with it.
    node.writeStandardFiles(config, drop);
    node.visit.line.answer("(I,J", "R");
    node.run("1");
}

// How a single wait ended: by itself, or through the idle limit.
std::string howItEnded(const std::function<void()>& wait) {
    try {
        wait();
        return "went on";
    } catch (const ReturnRequested&) {
        return "idle limit";
    }
}

// Cuts from the notice up to the carriage return after it. With no notice the result is empty,
// which lets a row show that the idle limit was not reached.
std::string idleNotice(const std::string& sent) {
    const auto at = sent.find("NO INPUT in");
    return at == std::string::npos ? "" : sent.substr(at, sent.find('\r', at) - at);
}

// The mail the session's totals make, its lines joined by "|".
std::string mailOf(Node& node) {
    sky::Session& s = node.session();
    s.dropFile[door_files::DropLine::Account] = "7";
    players::statsAndMessenger(s, players::StatsMode::MailOnly);
    std::string mail = node.dir.read("MAIL7.DAT");
    for (std::size_t at = mail.find("\r\n"); at != std::string::npos; at = mail.find("\r\n", at)) {
        mail.replace(at, 2, "|");
    }
    // The heading is the same in every release.
    return mail.substr(mail.find("`%You eagerly read it.`2||") + 26);
}

struct Difference {
    const char* item;
    std::function<std::string(Node&)> observe;
    // An empty third entry means "as in 0.54". An empty first or second entry really expects an
    // empty text, as 0.57 does for ENTER at a one-key prompt.
    std::array<std::string, 3> expected;  // 0.57, 0.54, 0.53
};

const Difference differences[] = {
    {"banner",
     [](Node& node) {
         node.run("");
         return rowsBetween(node, "SKYHOLLOW", "Invalid");
     },
     {"SKYHOLLOW IGM DOOR  v 0.57|Last Compiled : 01-19-96|",
      "SKYHOLLOW IGM DOOR  v 0.54|Last Compiled : 06-10-95|",
      "SKYHOLLOW IGM DOOR  v 0.53|Last Compiled : 05-29-95|"}},
    {"status line title",
     [](Node& node) {
         visitAndReturn(node);
         // Offset 27 for 27 characters is the title with its closing blank.
         return node.visit.console.shown().rowText(24).substr(27, 27);
     },
     {"SKYHOLLOW IGM DOOR  v 0.57 ", "SKYHOLLOW IGM DOOR  v 0.54 ", "SKYHOLLOW IGM DOOR  v 0.53 "}},
    {"main menu choices and prompt",
     [](Node& node) {
         visitAndReturn(node);
         const std::string& sent = node.visit.line.sent();
         // The menu has several line ends, so the cut stops at the first one after OTHER WORLDS.
         // Colour codes stay in, since the releases also differ in the colour of the place names.
         const auto from = sent.find("[\x1b[1;35;40mI");
         return testing::readableBytes(
             sent.substr(from, sent.find("\r\n", sent.find("OTHER WORLDS")) - from));
     },
     {testing::readableBytes(
          "[\x1b[1;35;40mI\x1b[0;32;40m]nfo on \x1b[1;32;40mSKY HOLLOW\r\n"
          "\x1b[0;32;40m[\x1b[1;35;40mJ\x1b[0;32;40m]ourney to \x1b[1;32;40mSKY HOLLOW\r\n"
          "\x1b[0;32;40m[\x1b[1;35;40mV\x1b[0;32;40m]\x1b[0;32;40mist with the "
          "\x1b[1;32;40mHIGH CHANCELLOR\r\n"
          "\x1b[0;32;40m[\x1b[1;35;40mR\x1b[0;32;40m]\x1b[0;32;40meturn to \x1b[1;32;40mOLD WORLD\r\n"
          "\x1b[0;32;40m\r\n\x1b[0;35;40mOTHER WORLDS \x1b[1;30;40m(I,J,V,S,R) "),
      testing::readableBytes(
          "[\x1b[1;35;40mI\x1b[0;32;40m]nfo on SKY HOLLOW\r\n"
          "\x1b[0;32;40m[\x1b[1;35;40mJ\x1b[0;32;40m]ourney to \x1b[0;32;40mSKY HOLLOW\r\n"
          "\x1b[0;32;40m[\x1b[1;35;40mR\x1b[0;32;40m]\x1b[0;32;40meturn to \x1b[0;32;40mOLD WORLD\r\n"
          "\x1b[0;32;40m\r\n\x1b[0;35;40mOTHER WORLDS \x1b[1;30;40m(I,J,R) "),
      ""}},
    {"S still works for the sysop",
     [](Node& node) {
         testing::DropFile drop;
         drop.lines[6] = "JANE";
         drop.lines[7] = "DOE";
         node.writeStandardFiles({}, drop);
         // S is answered even where the prompt reads (I,J,R) and does not offer it. The two "(I,J"
         // answers are used in order: S opens the SysOp menu, 5 leaves it, and R ends the visit.
         node.visit.line.answer("(I,J", "S");
         node.visit.line.answer("(1,2,3,4,5) ", "5");
         node.visit.line.answer("(I,J", "R");
         node.run("1");
         return std::string(node.visit.line.sent().find("SYSOP IS ON") != std::string::npos ? "yes" : "no");
     },
     {"yes", "yes", "yes"}},
    {"interrupt line on COM2 of KESTREL BBS",
     [](Node& node) {
         // The second number after OPENING COMPORT is what changes: 3 in 0.57, which knows this
         // BBS name on COM2, and 0 in 0.54, which reports the standard setting.
         testing::Configuration config;
         config.lines[2] = "KESTREL BBS";
         testing::DropFile drop;
         drop.lines[8] = "2";
         visitAndReturn(node, config, drop);
         return rowsBetween(node, "COM PORT =", "Log writing");
     },
     {"COM PORT =  2|IRQ =  3|STANDARD IRQ...COM1 and 2 for KESTREL BBS ONLY|OPENING COMPORT  2 , 3 , 0 , 0 "
      ", "
      "0 , 3 , 0|",
      "COM PORT =  2|IRQ = STANDARD IRQ...COM 1-4|OPENING COMPORT  2 , 0 , 0 , 0 , 0 , 3 , 0|", ""}},
    {"local logon",
     [](Node& node) {
         testing::DropFile drop;
         drop.lines[8] = "0";
         node.writeStandardFiles({}, drop);
         // With port 0 the R comes from the console keyboard instead of the scripted line.
         node.visit.console.pressByte(5000, 'R');
         node.run("1");
         return rowsBetween(node, "COM PORT =", "OPENING");
     },
     {"COM PORT =  0|0 = Local LogOn|IRQ =  0|STANDARD IRQ...COM 1-4|",
      "COM PORT =  0|IRQ = STANDARD IRQ...COM 1-4|", ""}},
    {"entry block of the node log",
     [](Node& node) {
         visitAndReturn(node);
         const std::string log = node.dir.read("NODE1.LOG");
         // Cutting at "exited" keeps the start of the exit entry, which is why the expected texts
         // end in a second USER line.
         return log.substr(0, log.find("exited"));
     },
     {testing::crLfLines({testing::hyphens(66), "      BBS : TEST BBS",
                          "     USER : JOHN SMITH entered SKYHOLLOW IGM on 01-19-1996",
                          "     TIME : 10:00:01", "USER BAUD : 38400 bps", " BBS BAUD : 38400 bps",
                          "     PORT :  1", "      IRQ :  4", "     NODE :  1"}) +
          "     USER : JOHN SMITH ",
      testing::crLfLines({testing::hyphens(66), "     USER : JOHN SMITH entered SKYHOLLOW IGM on 01-19-1996",
                          "     TIME : 10:00:01", "USER BAUD : 38400 bps", " BBS BAUD : 38400 bps",
                          "     NODE :  1", "     PORT :  1"}) +
          "     USER : JOHN SMITH ",
      ""}},
    {"bells for a missing file",
     [](Node& node) {
         session::fileExists(node.session(), "NOPE.ANS");
         return std::to_string(node.visit.console.bells());
     },
     {"2", "3", ""}},
    {"ENTER at a one-key prompt",
     [](Node& node) {
         node.visit.line.answer("?", "\r");
         // 0.57 leaves the input text empty after ENTER, while 0.54 keeps the carriage return in
         // it. The pause and MORE rows below start from such a kept "\r".
         terminal::readInput(node.session(), {.maxKeys = 1, .idleMinutes = 1, .text = "?"});
         return testing::readableBytes(node.session().inputText);
     },
     {"", "\\x0D", ""}},
    {"pause after an answer of ENTER",
     [](Node& node) {
         // No answer is scripted. 0.54 goes on with the ENTER left from before, while 0.57 waits
         // for a new one until the idle limit.
         node.session().inputText = "\r";
         return howItEnded([&] { terminal::pauseForEnter(node.session()); });
     },
     {"idle limit", "went on", ""}},
    {"pause answered 12 and ENTER",
     [](Node& node) {
         node.visit.line.answer(" ENTER ", "12\r");
         return howItEnded([&] { terminal::pauseForEnter(node.session()); });
     },
     {"idle limit", "went on", ""}},
    {"pause left alone",
     [](Node& node) {
         // The result is dropped, but the wrapper is still needed: it catches ReturnRequested, so
         // the notice can be read afterwards.
         howItEnded([&] { terminal::pauseForEnter(node.session()); });
         return idleNotice(node.visit.line.sent());
     },
     {"NO INPUT in  2 minute(s).... RETURNING to LORD", "NO INPUT in  1 minute(s).... RETURNING to LORD",
      ""}},
    {"MORE prompt answered x",
     [](Node& node) {
         node.visit.line.answer(" MORE ", "x");
         const std::string ended = howItEnded([&] { terminal::morePrompt(node.session()); });
         // Without a notice the joining blank remains, hence the expected "went on " with a blank
         // at its end.
         return ended + " " + idleNotice(node.visit.line.sent());
     },
     {"went on ", "idle limit NO INPUT in  1 minute(s).... RETURNING to LORD", ""}},
    {"MORE prompt after an answer of ENTER",
     [](Node& node) {
         node.session().inputText = "\r";
         return howItEnded([&] { terminal::morePrompt(node.session()); });
     },
     {"idle limit", "went on", ""}},
    {"mail of a visit that won nothing",
     [](Node& node) { return mailOf(node); },
     {"`%You REALLY ARE having a BAD DAY! Aren't you?`2|",
      "`5**** `%EXPERIENCE CHANGE `5****`2|`0You now have `2 10 `0more experience points!`2|`E10|", ""}},
    {"forest fights 12 delivered",
     [](Node& node) {
         // 12 is above the 5 that 0.57 and 0.54 deliver, so the limit shows; 0.53 passes on the
         // full 12 and therefore has its own third entry.
         node.session().totals.forestFights = 12;
         const std::string mail = mailOf(node);
         const auto at = mail.find("`,");
         return mail.substr(at, mail.find('|', at) - at);
     },
     {"`,5", "`,5", "`,12"}},
    {"the fairy's reward",
     [](Node& node) {
         testing::DropFile drop;
         drop.lines[3] = "FAIRY YES";
         node.writeStandardFiles({}, drop);
         // The draws are scripted in the order the journey uses them. Both expected amounts end in
         // 50001, the value 0.5 gives as a bonus draw, and differ by 4000000 between 0.57 and
         // 0.54.
         node.visit.random = testing::ScriptedRandom({0.5F, pick(6, 8), 0.5F});
         auto& line = node.visit.line;
         line.answer("(I,J", "J");
         // The four bytes are the CP437 full block and its three lighter shades, matched as the
         // prompt that waits for ENTER. It comes twice, as does (C,R), which is first answered C
         // and then R to leave.
         line.answer("\xDB\xB2\xB1\xB0", "\r");
         line.answer("(C,R) ", "C");
         line.answer("[Y/N] ", "Y");
         line.answer("\xDB\xB2\xB1\xB0", "\r");
         line.answer("(C,R) ", "R");
         line.answer("(I,J", "R");
         node.run("1");
         const std::string& sent = node.visit.line.sent();
         const bool hook = sent.find("CAPT. HOOK") != std::string::npos;
         const std::string mail = node.dir.read("MAIL7.DAT");
         const auto at = mail.find("`G");
         return mail.substr(at, mail.find('\r', at) - at) + (hook ? " CAPT. HOOK" : "");
     },
     {"`G5050001", "`G1050001", "`G1050001 CAPT. HOOK"}},
    {"V at the main menu",
     [](Node& node) {
         node.writeStandardFiles();
         // The test writes this text itself, so finding it among the sent bytes shows that V led
         // to the hall.
         node.dir.write("CHANCE.ANS", "the Chancellor's hall");
         node.visit.line.answer("(I,J", "V");
         node.visit.line.answer("(I,J", "R");
         node.run("1");
         return std::string(node.visit.line.sent().find("the Chancellor's hall") != std::string::npos
                                ? "visits"
                                : "nothing");
     },
     {"visits", "nothing", ""}},
    {"bell for a caller added to the file",
     [](Node& node) {
         // The file holds somebody else, so JOHN SMITH is not found and has to be added, which is
         // the case that rings in 0.53.
         node.dir.write("SKYHOL.DAT", testing::playerFile({testing::knownCaller("SOMEONE ELSE")}));
         sky::Session& s = node.session();
         s.callerName = "JOHN SMITH";
         players::findOrAddPlayer(s);
         return std::to_string(node.visit.console.bells());
     },
     {"0", "0", "1"}},
};

TEST(ReleaseDifferences, EachReleaseShowsItsOwnForm) {
    for (const Difference& difference : differences) {
        // The order must be 0.57, 0.54, 0.53, with no more than three releases, because `i` also
        // indexes `expected`.
        const auto releases = testing::everyRelease();
        for (std::size_t i = 0; i < releases.size(); ++i) {
            // A new Node for each row and release keeps files, bells, totals and unused answers
            // from reaching the next observation.
            Node node(*releases.at(i));
            // 0.53 differs from 0.54 only where a row says so.
            const std::string& expected =
                difference.expected[i].empty() && i == 2 ? difference.expected[1] : difference.expected[i];
            EXPECT_EQ(difference.observe(node), expected)
                << difference.item << " in " << node.release.identity.programVersion;
        }
    }
}

}  // namespace
}  // namespace sky
