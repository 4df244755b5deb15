#include "frame/drop_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/endings.hpp"
#include "doubles/child_process.hpp"
#include "doubles/text_helpers.hpp"
#include "frame/orderly_exit.hpp"
#include "frame_fixture.hpp"
#include "session/session.hpp"

namespace sky::frame {
namespace {

using testing::Configuration;
using testing::crLfLines;
using testing::DropFile;
using testing::hyphens;
using testing::isLink;
using testing::Node;

TEST(ReadDropFile, TakesTheFourteenLinesWholeAndIgnoresTheRest) {
    Node node;
    DropFile drop;
    drop.lines = {" 7",    "3 ",  "RIP YES", "FAIRY YES", " 30",      " Bram ", "JOHN",
                  "SMITH", " 2 ", " 2400",   "38400 ",    " FOSSIL ", "ONLINE", "NORMAL"};
    node.dir.write("INFO.1", drop.text() + "extra\r\n");
    Session& s = node.session();
    readDropFile(s);
    EXPECT_EQ(s.dropFile[door_files::DropLine::Account], " 7");
    EXPECT_EQ(s.dropFile[door_files::DropLine::Graphics], "3 ");
    EXPECT_EQ(s.dropFile[door_files::DropLine::Fairy], "FAIRY YES");
    EXPECT_EQ(s.timeLeftText, " 30");
    EXPECT_EQ(s.dropFile[door_files::DropLine::Handle], " Bram ");
    EXPECT_EQ(s.dropFile[door_files::DropLine::ComPort], " 2 ");
    EXPECT_EQ(s.dropFile[door_files::DropLine::RemoteBaud], " 2400");
    EXPECT_EQ(s.portBaudText, "38400 ");
    EXPECT_EQ(s.dropFile[door_files::DropLine::Fossil], " FOSSIL ");
    EXPECT_EQ(s.dropFile[door_files::DropLine::HostStatus], "ONLINE");
    EXPECT_EQ(s.dropFile[door_files::DropLine::GameMode], "NORMAL");
    EXPECT_EQ(s.callerName, "JOHN SMITH");
    EXPECT_EQ(s.comPort, 2);
    EXPECT_EQ(s.ripEnabled, 1);
    EXPECT_TRUE(node.console.showedTogether({"", "INFO.1<------FOUND", "Reading INFO.1", "RIP ENABLED"}));
    const auto* found = node.console.find("INFO.1<------FOUND");
    EXPECT_EQ(found->cells[0].attr, terminal::attribute(10, 0));
    EXPECT_EQ(found->cells[6].attr, terminal::attribute(14, 0));
    EXPECT_EQ(node.console.find("Reading INFO.1")->cells[0].attr, terminal::attribute(11, 0));
    EXPECT_EQ(node.console.find("RIP ENABLED")->cells[0].attr, terminal::attribute(10, 0));
}

TEST(ReadDropFile, ClearsTheNodesOwnScratchCopiesAndLeavesEveryoneElses) {
    Node node;
    node.dir.write("INFO.1", DropFile().text());
    // Left by rewrites killed before their rename, where there are no
    // unnamed files: this node's two, then what is not its to delete.
    const std::vector<std::string> ours{"INFO.1.k3Zq8a.tmp", "INFO.1.000000.tmp"};
    const std::vector<std::string> others{"INFO.12.k3Zq8a.tmp", "INFO.2.k3Zq8a.tmp", "INFO.1.k3Zq8.tmp",
                                          "INFO.1.k3Z-8a.tmp",  "INFO.1.k3Zq8a.bak", "SKYHOL.DAT.k3Zq8a.tmp"};
    for (const auto& name : ours) {
        node.dir.write(name, "half a drop file");
    }
    for (const auto& name : others) {
        node.dir.write(name, "not node 1's");
    }
    std::filesystem::create_directory(node.dir.path() + "/INFO.1.aaaaaa.tmp");
    readDropFile(node.session());
    for (const auto& name : ours) {
        EXPECT_FALSE(node.dir.exists(name)) << name;
    }
    for (const auto& name : others) {
        EXPECT_TRUE(node.dir.exists(name)) << name;
    }
    EXPECT_TRUE(node.dir.exists("INFO.1.aaaaaa.tmp")) << "only ordinary files are copies";
    EXPECT_EQ(node.session().callerName, "JOHN SMITH");
}

TEST(ReadDropFile, DerivesRipPortAndCallerName) {
    struct Case {
        std::string rip, port, first, last;
        std::int16_t ripEnabled, comPort;
        std::string callerName;
    };
    // RIP YES must match exactly, capitals and blanks included. A port is read as a number and a
    // half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; text such as abc gives 0.
    // The caller's name has its joining blank even when both parts are empty.
    const Case cases[] = {
        {"RIP YES", "0", "John", "Smith", 1, 0, "John Smith"},
        {"rip yes", " 2 ", "", "", 0, 2, " "},
        {"RIP YES ", "4", "A", "", 0, 4, "A "},
        {" RIP YES", "abc", "", "B", 0, 0, " B"},
        {"RIP NO", "2.5", "X", "Y", 0, 2, "X Y"},
        {"", "3.5", "X", "Y", 0, 4, "X Y"},
    };
    for (const Case& c : cases) {
        Node node;
        DropFile drop;
        drop.lines[2] = c.rip;
        drop.lines[8] = c.port;
        drop.lines[6] = c.first;
        drop.lines[7] = c.last;
        node.dir.write("INFO.1", drop.text());
        Session& s = node.session();
        readDropFile(s);
        EXPECT_EQ(s.ripEnabled, c.ripEnabled) << c.rip;
        EXPECT_EQ(s.comPort, c.comPort) << c.port;
        EXPECT_EQ(s.callerName, c.callerName);
        EXPECT_TRUE(node.console.showed(c.ripEnabled == 1 ? "RIP ENABLED" : "NO RIP")) << c.rip;
    }
}

TEST(ReadDropFile, ALastLineWithoutItsLineEndIsReadCompletely) {
    Node node;
    std::string text = DropFile{}.text();
    text.resize(text.size() - 2);
    node.dir.write("info.1", text);
    Session& s = node.session();
    readDropFile(s);
    EXPECT_EQ(s.dropFile[door_files::DropLine::GameMode], "NORMAL");
}

TEST(ReadDropFile, ABareLfStaysInItsLineAndGoesBackAsItCame) {
    Node node;
    DropFile drop;
    drop.lines[5] = "Demo\nKnight";
    drop.lines[8] = "2";
    node.dir.write("INFO.1", drop.text());
    Session& s = node.session();
    readDropFile(s);
    EXPECT_EQ(s.dropFile[door_files::DropLine::Handle], "Demo\nKnight");
    EXPECT_EQ(s.dropFile[door_files::DropLine::RealFirstName], "JOHN");
    EXPECT_EQ(s.comPort, 2);
    EXPECT_EQ(s.dropFile[door_files::DropLine::GameMode], "NORMAL");
    returnToHost(s);
    EXPECT_EQ(node.dir.read("INFO.1"), drop.text());
}

TEST(ReadDropFile, AFileWithoutAnyCrIsReadByItsLfs) {
    Node node;
    DropFile drop;
    drop.lines[8] = "2";
    std::string text;
    for (const std::string& line : drop.lines) {
        text += line + "\n";
    }
    node.dir.write("INFO.1", text);
    Session& s = node.session();
    readDropFile(s);
    EXPECT_EQ(s.dropFile[door_files::DropLine::Handle], "Bram");
    EXPECT_EQ(s.comPort, 2);
    EXPECT_EQ(s.dropFile[door_files::DropLine::GameMode], "NORMAL");
}

TEST(ReadDropFile, TheNodeNumberNamesTheFile) {
    Node node;
    DropFile drop;
    drop.lines[0] = "42";
    node.dir.write("INFO.3", drop.text());
    Session& s = node.session();
    s.nodeNumber = 3;
    readDropFile(s);
    EXPECT_EQ(s.dropFile[door_files::DropLine::Account], "42");
    // A negative node is a name of its own, never another node's file.
    s.nodeNumber = -3;
    EXPECT_EQ(dropFileName(s), "INFO.-3");
    EXPECT_THROW(readDropFile(s), ProgramError);
}

TEST(ReadDropFile, DebugCountsCommaSeparatedItemsButReadsTheLinesWhole) {
    Node node;
    DropFile drop;
    drop.lines[5] = "Bram, the Bold";
    drop.lines[7] = "\"SMITH, JR\"";
    drop.lines[11] = "LOCAL";
    drop.lines[12] = "ONLINE,";
    node.dir.write("INFO.1", drop.text());
    Session& s = node.session();
    s.setUp[door_files::SetUpLine::Debug] = "YES";
    readDropFile(s);
    EXPECT_EQ(s.dropFile[door_files::DropLine::Handle], "Bram, the Bold");
    EXPECT_EQ(s.dropFile[door_files::DropLine::RealLastName], "\"SMITH, JR\"");
    EXPECT_TRUE(node.console.showedInOrder({
        "CHECKING INTEGRITY/LENGTH!",
        "LINE   1  7",
        "LINE   6  Bram",
        "LINE   7  the Bold",
        "LINE   8  JOHN",
        "LINE   9  SMITH, JR",
        "LINE   14  ONLINE",
        "LINE   15",
        "LINE   16  NORMAL",
        "Number of LINES found in INFO.X :  16",
        "NO RIP",
        "LORD ACCOUNT # : 7",
        "      GRAPHICS : 3",
        "           RIP : NO RIP",
        "         FAIRY : FAIRY NO",
        "      TIMELEFT : 30",
        "   LORD HANDLE : Bram, the Bold",
        "     REALFIRST : JOHN",
        "      REALLAST : \"SMITH, JR\"",
        "      COM PORT :  1",
        "   REMOTE BAUD : 38400",
        "     PORT BAUD : 38400",
        "        FOSSIL : LOCAL",
        "       LORD IS : ONLINE,",
        "  GAME MODE IS : NORMAL",
        "      BBS NODE :  1",
    }));
    // Three seconds after the count, two after the fields.
    EXPECT_GE(node.visit.clock.elapsed(), 5000);
    EXPECT_LT(node.visit.clock.elapsed(), 6000);
}

TEST(ReturnToHost, WritesTheFourteenLinesBackWithoutLeadingBlanksWhereDue) {
    Node node;
    DropFile drop;
    drop.lines = {" 7",     "3 ",   " RIP YES", " FAIRY NO ", " 30",      " Bram ",   " JOHN",
                  "SMITH ", "  1 ", " 2400 ",   " 38400",     " FOSSIL ", " ONLINE ", " NORMAL "};
    node.dir.write("INFO.1", drop.text());
    Session& s = node.session();
    readDropFile(s);
    s.dropFile[door_files::DropLine::Fairy] = "FAIRY NO";
    returnToHost(s);
    EXPECT_EQ(node.dir.read("INFO.1"),
              crLfLines({" 7", "3 ", " RIP YES", "FAIRY NO", "30", " Bram ", " JOHN", "SMITH ", "1 ", "2400 ",
                         "38400", " FOSSIL ", " ONLINE ", " NORMAL "}));
    EXPECT_FALSE(node.dir.exists("SKYHOL.ERR"));
    EXPECT_EQ(node.dir.read("NODE1.LOG"),
              crLfLines({"     USER :  JOHN SMITH  exited SKYHOLLOW IGM on 01-19-1996",
                         "     TIME : 10:00:00", " TIMELEFT :  29", "", hyphens(73), ""}));
}

TEST(ReturnToHost, SaysFarewellOnBothScreens) {
    Node node;
    node.dir.write("INFO.1", DropFile{}.text());
    Session& s = node.session();
    readDropFile(s);
    returnToHost(s);
    const std::string esc = "\x1b";
    // The remote caller gets the colours as ANSI sequences, along with a form feed; the local
    // console is checked by its text alone.
    EXPECT_EQ(node.visit.line.sent(),
              esc + "[1;32;40m\f" + esc + "[1;37;40m\r\n" + esc +
                  "[1;32;40mYou start to follow the long path back to the " + esc + "[0;32;40mREALM\r\n" +
                  esc + "[1;32;40m\r\n" + esc +
                  "[0;32;40mOn leaving, you notice someone has carved something else in the OAK tree.\r\n" +
                  esc + "[1;32;40mIt reads : \r\n" + esc + "[1;32;40m\r\n" + esc +
                  "[1;37;40mY'ALL COME BACK SOON NOW!......\r\n" + esc + "[1;32;40m\r\n");
    EXPECT_TRUE(node.console.showedTogether({"", "INFO.1<------FOUND", "Reading INFO.1", ""}));
    EXPECT_TRUE(node.console.showedTogether(
        {"", "You start to follow the long path back to the REALM", "",
         "On leaving, you notice someone has carved something else in the OAK tree.", "It reads :", "",
         "Y'ALL COME BACK SOON NOW!......"}));
}

// Whole visits: the caller presses R at the main menu ten seconds in.
class WholeVisit : public ::testing::Test {
protected:
    // The key is set for 10000 ms on the visit's clock, so each test body still has time to write
    // its files before the run starts.
    void SetUp() override { node.visit.line.arrive(10'000, "R"); }
    Node node;
};

TEST_F(WholeVisit, AnOrderlyVisitWritesTheDropFileBackAndLogsEntryAndExit) {
    DropFile drop;
    drop.lines[4] = " 30";
    drop.lines[8] = " 1";
    node.writeStandardFiles({}, drop);
    EXPECT_EQ(node.run(), 0);
    // The blanks before 30 and 1 are gone after the visit, and the time left has dropped from 30
    // to 28.
    drop.lines[4] = "28";
    drop.lines[8] = "1";
    EXPECT_EQ(node.dir.read("INFO.1"), drop.text());
    EXPECT_EQ(node.dir.read("NODE1.LOG"),
              crLfLines({hyphens(66), "      BBS : TEST BBS",
                         "     USER : JOHN SMITH entered SKYHOLLOW IGM on 01-19-1996", "     TIME : 10:00:01",
                         "USER BAUD : 38400 bps", " BBS BAUD : 38400 bps", "     PORT :  1", "      IRQ :  4",
                         "     NODE :  1", "     USER : JOHN SMITH exited SKYHOLLOW IGM on 01-19-1996",
                         "     TIME : 10:00:10", " TIMELEFT :  28", "", hyphens(73), ""}));
    EXPECT_TRUE(node.console.showed("Y'ALL COME BACK SOON NOW!......"));
    EXPECT_TRUE(node.visit.line.closed());
}

TEST_F(WholeVisit, WithLoggingOffOnlyTheExitBlockIsWritten) {
    Configuration def;
    def.lines[5] = "NO";
    node.writeStandardFiles(def);
    EXPECT_EQ(node.run(), 0);
    EXPECT_EQ(node.dir.read("NODE1.LOG"),
              crLfLines({"     USER : JOHN SMITH exited SKYHOLLOW IGM on 01-19-1996", "     TIME : 10:00:10",
                         " TIMELEFT :  28", "", hyphens(73), ""}));
}

TEST_F(WholeVisit, ADropFileDeletedMeanwhileIsRecreatedAndReported) {
    Configuration def;
    def.lines[1] = "game/";
    std::filesystem::create_directory("game");
    node.writeStandardFiles(def);
    // Five seconds in lies after the drop file was read and before R arrives, so only the way out
    // finds it gone. The text written back comes from the session.
    node.console.at(5000, [] { std::filesystem::remove("INFO.1"); });
    EXPECT_EQ(node.run(), 0);
    DropFile expected;
    expected.lines[4] = "28";
    EXPECT_EQ(node.dir.read("INFO.1"), expected.text());
    EXPECT_EQ(node.dir.read("game/SKYHOL.ERR"),
              crLfLines({"INTRO1.ANS <<----- NOT FOUND  01-19-1996", "INFO.1 <<----- NOT FOUND  01-19-1996",
                         "", "game/INFO.1<- NOT FOUND...NODE:1 -> Can NOT update NODE.x INFO",
                         " / 01-19-1996 at 10:00:12", hyphens(66)}));
    EXPECT_TRUE(node.console.showedInOrder({"INFO.1 not found", "INFO.1<-----NOT FOUND"}));
    EXPECT_NE(node.dir.read("game/NODE1.LOG").find(" TIMELEFT :  28\r\n"), std::string::npos);
}

// The host's drop file kept elsewhere, INFO.1 a link to it.
void linkDropFile() {
    std::filesystem::create_directory("lord");
    std::filesystem::rename("INFO.1", "lord/INFO.1");
    // The target is relative, so it is resolved from the directory that holds the link.
    ASSERT_EQ(::symlink("lord/INFO.1", "INFO.1"), 0);
}

TEST_F(WholeVisit, ADropFileThatIsALinkIsRewrittenWhereItLeadsAsItsOwnerHadIt) {
    node.writeStandardFiles();
    linkDropFile();
    ::chmod("lord/INFO.1", 0640);
    (void)::chown("lord/INFO.1", testing::unprivilegedId, testing::unprivilegedId);
    // Giving the file to another user works only with enough privilege. The owner is therefore
    // read back here, and whoever it is must still own the file after the visit.
    struct stat before {};
    ASSERT_EQ(::stat("lord/INFO.1", &before), 0);
    EXPECT_EQ(node.run(), 0);
    DropFile expected;
    expected.lines[4] = "28";
    EXPECT_EQ(node.dir.read("lord/INFO.1"), expected.text());
    // Renaming a new file onto INFO.1 itself would have replaced the link and left lord/INFO.1
    // with its old text.
    EXPECT_TRUE(isLink("INFO.1"));
    struct stat after {};
    ASSERT_EQ(::stat("lord/INFO.1", &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0640U);
}

TEST_F(WholeVisit, ADropFileGoneFromBehindItsLinkIsReportedAndMadeAgainWhereTheLinkLeads) {
    node.writeStandardFiles();
    linkDropFile();
    // Only the target goes, and INFO.1 stays as a link to nothing. The loss is reported under the
    // link's name, but the file is made again in lord/.
    node.console.at(5000, [] { std::filesystem::remove("lord/INFO.1"); });
    EXPECT_EQ(node.run(), 0);
    DropFile expected;
    expected.lines[4] = "28";
    EXPECT_EQ(node.dir.read("lord/INFO.1"), expected.text());
    EXPECT_TRUE(isLink("INFO.1"));
    EXPECT_NE(node.dir.read("SKYHOL.ERR").find("INFO.1<- NOT FOUND...NODE:1 -> Can NOT update NODE.x INFO"),
              std::string::npos);
    EXPECT_TRUE(node.console.showedInOrder({"INFO.1 not found", "INFO.1<-----NOT FOUND"}));
}

TEST(ReturnToHost, ADropFileTheDoorMayNotWriteEndsInTheTrapAndStaysAsItWas) {
    // The node's directory first: the unprivileged user may not be able to
    // make one.
    Node node;
    // Root may write a file whatever its mode, so the visit has to run as an ordinary user, who
    // needs rights on the directory.
    testing::handToOrdinaryUser(node.dir.path());
    // The change of user happens in a child, so the test program keeps its own rights; the
    // findings come back as one text.
    const auto outcome = testing::inChild([&node] {
        testing::becomeOrdinaryUser();
        node.visit.line.arrive(10'000, "R");
        node.writeStandardFiles();
        ::chmod("INFO.1", 0444);
        // Mode 0444 bars opening INFO.1 for writing but not renaming another file over it, which
        // needs only rights on the directory. So the file's text is compared as well as the trap.
        node.run();
        std::string report =
            node.dir.read("INFO.1") == DropFile{}.text() ? "INFO.1 kept;" : "INFO.1 replaced;";
        const std::string log = node.dir.read("NODE1.LOG");
        report +=
            log.ends_with("ERROR -----> Permission Denied\r\n" + hyphens(65) + "\r\n") ? " trapped;" : log;
        // Nothing left beside the host's file.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("INFO") || name.starts_with(".")) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            report += " " + name;
        }
        return report;
    });
    SKY_REQUIRE_CHILD_RAN(outcome);
    EXPECT_EQ(outcome.report, "INFO.1 kept; trapped; INFO.1");
}

// How a visit without a usable drop file ends: through the error trap, with
// nothing written back.
void expectTrapped(const Node& node, int code, const std::string& description) {
    const std::string error = "SKYHOLLOW IGM DOOR ERROR" + std::string(code == 53 ? " 53 " : " 62 ") +
                              " at line 0 on 01-19-1996 at ";
    const std::string log = node.dir.read("NODE1.LOG");
    // The error stands first in the log, so no entry block came before it, and the empty request
    // list below shows that the line was never opened.
    ASSERT_TRUE(log.starts_with("\r\n" + error)) << log;
    EXPECT_TRUE(log.ends_with("\r\nERROR -----> " + description + "\r\n" + hyphens(65) + "\r\n")) << log;
    EXPECT_TRUE(node.console.showedInOrder({"Please notify SYSOP: Pgm failure in SKYHOLLOW IGM DOOR",
                                            "Error  " + std::to_string(code) + " in line  0",
                                            "\xAE Returning to LORD -- Please Wait \xAF"}));
    EXPECT_TRUE(node.visit.opener.requests().empty());
}

TEST_F(WholeVisit, AMissingDropFileEndsInTheTrapWithFileNotFound) {
    node.dir.write("SKYHOL.DEF", Configuration{}.text());
    // The door ends with status 0 even after the trap, so the failure shows only in the log, the
    // error file and the console.
    EXPECT_EQ(node.run(), 0);
    expectTrapped(node, 53, "File NOT found");
    EXPECT_NE(node.dir.read("NODE1.LOG").find("at 10:00:02\r\n"), std::string::npos);
    EXPECT_FALSE(node.dir.exists("INFO.1"));
    // This report at the start puts the host directory before the name, where the one on the way
    // out puts the game directory.
    EXPECT_EQ(node.dir.read("SKYHOL.ERR"),
              crLfLines({"INFO.1 <<----- NOT FOUND  01-19-1996", "",
                         "C:\\LORD\\INFO.1<- NOT FOUND...NODE:1 ->  / 01-19-1996 at 10:00:02", hyphens(66)}));
    // After the failed check the visit still goes on to the reading, and the missing file ends it
    // there with error 53.
    EXPECT_TRUE(node.console.showedInOrder({"INFO.1 not found", "INFO.1<-----NOT FOUND", "INFO.1<------FOUND",
                                            "Reading INFO.1", "File NOT found"}));
    EXPECT_EQ(node.visit.console.bells(), 3);
}

TEST_F(WholeVisit, AnEmptyDropFileIsDeletedAndCountsAsMissing) {
    node.dir.write("SKYHOL.DEF", Configuration{}.text());
    node.dir.write("INFO.1", "");
    EXPECT_EQ(node.run(), 0);
    expectTrapped(node, 53, "File NOT found");
    EXPECT_FALSE(node.dir.exists("INFO.1"));
}

TEST_F(WholeVisit, ALinkToNothingAtStartIsAMissingDropFile) {
    node.dir.write("SKYHOL.DEF", Configuration{}.text());
    std::filesystem::create_directory("lord");
    ASSERT_EQ(::symlink("lord/INFO.1", "INFO.1"), 0);
    EXPECT_EQ(node.run(), 0);
    expectTrapped(node, 53, "File NOT found");
    // Neither the check nor the trap may create a file through the link, and the link itself is
    // not deleted as an empty file would be.
    EXPECT_FALSE(std::filesystem::exists("lord/INFO.1"));
    EXPECT_TRUE(isLink("INFO.1"));
}

TEST_F(WholeVisit, AShortDropFileIsReadPastItsEnd) {
    DropFile drop;
    std::string text = drop.text();
    text.resize(text.size() - drop.lines[13].size() - 2);
    node.dir.write("SKYHOL.DEF", Configuration{}.text());
    node.dir.write("INFO.1", text);
    EXPECT_EQ(node.run(), 0);
    expectTrapped(node, 62, "");
    EXPECT_EQ(node.dir.read("INFO.1"), text);
    EXPECT_FALSE(node.dir.exists("SKYHOL.ERR"));
}

}  // namespace
}  // namespace sky::frame
