#include "frame/configuration.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/endings.hpp"
#include "frame_fixture.hpp"
#include "session/session.hpp"

namespace sky::frame {
namespace {

using testing::Configuration;
using testing::crLfLines;
using testing::Node;

TEST(ReadConfiguration, FillsTheSettingsFromTheTenLines) {
    Node node;
    Configuration def;
    def.lines = {" C:\\LORD\\ ", "C:\\DOORS\\SKY", " KESTREL BBS ", "john", "smith ", "yes",
                 "NO",           "reserved",       "ANSI\\",        " 12 "};
    node.dir.write("SKYHOL.DEF", def.text() + "line eleven\r\n");
    Session& s = node.session();
    readConfiguration(s);
    EXPECT_EQ(s.setUp.hostDirectory(), " C:\\LORD\\ ");
    EXPECT_EQ(s.setUp.gameDirectory(), "C:\\DOORS\\SKY");
    EXPECT_EQ(s.setUp.boardName(), " KESTREL BBS ");
    EXPECT_EQ(s.setUp.sysopName(), "JOHN SMITH ");
    EXPECT_EQ(s.setUp[door_files::SetUpLine::LogWriting], "yes");
    EXPECT_EQ(s.setUp.debug(), 0);
    EXPECT_EQ(s.setUp.screenDirectory(), "ANSI\\");
    EXPECT_EQ(s.setUp[door_files::SetUpLine::EncounterLimit], " 12 ");
    EXPECT_TRUE(
        node.console.showedInOrder({"SKYHOL.DEF <------- FOUND!", "Reading SKYHOL.DEF", "DEBUG = OFF"}));
    EXPECT_EQ(node.console.find("SKYHOL.DEF <------- FOUND!")->cells[0].attr, terminal::attribute(10, 0));
    EXPECT_EQ(node.console.find("Reading SKYHOL.DEF")->cells[0].attr, terminal::attribute(13, 0));
    EXPECT_EQ(node.console.find("DEBUG = OFF")->cells[0].attr, terminal::attribute(15, 0));
    EXPECT_FALSE(node.dir.exists("SKYHOL.ERR"));
}

TEST(ReadConfiguration, DebugIsYesInAnyCaseButNotWithABlank) {
    struct Case {
        const char* text;
        std::int16_t debug;
    };
    for (const Case& c : {Case{"YES", 1}, Case{"yEs", 1}, Case{"yes", 1}, Case{" YES", 0}, Case{"YES ", 0},
                          Case{"Y", 0}, Case{"", 0}}) {
        Node node;
        Configuration def;
        def.lines[6] = c.text;
        node.dir.write("SKYHOL.DEF", def.text());
        Session& s = node.session();
        readConfiguration(s);
        EXPECT_EQ(s.setUp.debug(), c.debug) << '"' << c.text << '"';
        EXPECT_TRUE(node.console.showed(c.debug == 1 ? "DEBUG = ON" : "DEBUG = OFF")) << c.text;
    }
}

TEST(ReadConfiguration, DebugListsTheLinesUnderTenCharacterLabels) {
    Node node;
    Configuration def;
    def.lines[6] = "Yes";
    node.dir.write("SKYHOL.DEF", def.text());
    readConfiguration(node.session());
    EXPECT_TRUE(node.console.showedTogether(
        {"DEBUG = ON", "", "SKYHOL.DEF", "-=-=-=-=-=-=-", " LINE 1 : C:\\LORD\\",
         " LINE 2 :", " LINE 3 : TEST BBS", " LINE 4 : Jane", " LINE 5 : Doe", " LINE 6 : YES",
         " LINE 7 : Yes", " LINE 8 :", " LINE 9 :", "LINE 10 : 10", "", ""}));
    // One second after DEBUG = ON, three after the listing.
    EXPECT_GE(node.visit.clock.elapsed(), 4000);
    EXPECT_LT(node.visit.clock.elapsed(), 5000);
}

TEST(ReadConfiguration, AMissingFileIsReportedInTheCurrentDirectoryAndTheSettingsStayEmpty) {
    Node node;
    std::filesystem::create_directory("game");
    Session& s = node.session();
    s.nodeNumber = 4;
    // Only the file check's own line follows the game directory.
    s.setUp[door_files::SetUpLine::GameDirectory] = "game/";
    readConfiguration(s);
    EXPECT_EQ(node.dir.read("game/SKYHOL.ERR"), crLfLines({"SKYHOL.DEF <<----- NOT FOUND  01-19-1996"}));
    EXPECT_EQ(node.dir.read("SKYHOL.ERR"),
              crLfLines({"SKYHOL.DEF <---- NOT FOUND...NODE:4 ->  / 01-19-1996 at 10:00:02"}));
    EXPECT_FALSE(node.dir.exists("SKYHOL.DEF"));
    EXPECT_TRUE(node.console.showedTogether({"SKYHOL.DEF not found", "", "SKYHOL.DEF<-----NOT FOUND", ""}));
    EXPECT_EQ(node.visit.console.bells(), 3);
    EXPECT_GE(node.visit.clock.elapsed(), 3000);
    EXPECT_EQ(s.setUp.hostDirectory(), "");
    EXPECT_EQ(s.setUp.sysopName(), "");
    EXPECT_EQ(s.setUp[door_files::SetUpLine::LogWriting], "");
    EXPECT_EQ(s.setUp.debug(), 0);
    EXPECT_EQ(s.setUp.screenDirectory(), "");
    EXPECT_EQ(s.setUp[door_files::SetUpLine::EncounterLimit], "");
}

TEST(ReadConfiguration, AnEmptyFileCountsAsMissing) {
    Node node;
    node.dir.write("SKYHOL.DEF", "");
    readConfiguration(node.session());
    // The empty file is deleted as well, so afterwards the directory looks as if it had never been
    // there.
    EXPECT_FALSE(node.dir.exists("SKYHOL.DEF"));
    EXPECT_TRUE(node.console.showed("SKYHOL.DEF<-----NOT FOUND"));
}

TEST(ReadConfiguration, FewerThanTenLinesIsReadPastTheEnd) {
    Node node;
    node.dir.write("SKYHOL.DEF", crLfLines({"a", "b", "c", "d", "e", "f", "g", "h", "i"}));
    try {
        readConfiguration(node.session());
        FAIL() << "nine lines were accepted";
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.code, 62);
    }
}

TEST(ReadConfiguration, TenLinesWithoutTheLastLineEndAreEnough) {
    Node node;
    Configuration def;
    std::string text = def.text();
    text.resize(text.size() - 2);
    node.dir.write("skyhol.def", text);
    Session& s = node.session();
    readConfiguration(s);
    EXPECT_EQ(s.setUp[door_files::SetUpLine::EncounterLimit], "10");
    EXPECT_EQ(s.setUp.sysopName(), "JANE DOE");
}

}  // namespace
}  // namespace sky::frame
