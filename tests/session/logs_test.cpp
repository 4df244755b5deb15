#include "session/logs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/endings.hpp"
#include "doubles/child_process.hpp"
#include "doubles/node.hpp"
#include "session/file_check.hpp"
#include "session/session.hpp"

namespace sky::session {
namespace {

using testing::crLfLines;
using testing::hyphens;
using testing::Node;

const std::string esc = "\x1b";

void setCaller(Session& s) {
    s.setUp[door_files::SetUpLine::BoardName] = "TEST BBS";
    s.dropFile[door_files::DropLine::RealFirstName] = "JOHN";
    s.dropFile[door_files::DropLine::RealLastName] = "SMITH";
    s.callerName = "JOHN SMITH";
    s.dropFile[door_files::DropLine::RemoteBaud] = "38400";
    s.portBaudText = "19200";
    s.comPort = 2;
    s.lineSettings.irq = 3;
}

TEST(LogPaths, JoinTheGameDirectoryAsWritten) {
    Node node;
    Session& s = node.session();
    s.setUp[door_files::SetUpLine::GameDirectory] = "C:\\DOORS\\SKY";
    s.nodeNumber = 4;
    EXPECT_EQ(nodeLogPath(s), "C:\\DOORS\\SKYNODE4.LOG");
    EXPECT_EQ(errorLogPath(s), "C:\\DOORS\\SKYSKYHOL.ERR");
    EXPECT_EQ(sysopLogPath(s), "C:\\DOORS\\SKYSYSOP.LOG");
}

TEST(EntryLog, UartBlockLineByLine) {
    Node node;
    Session& s = node.session();
    setCaller(s);
    s.setUp[door_files::SetUpLine::LogWriting] = "yes";
    writeEntryLog(s);
    EXPECT_EQ(node.dir.read("NODE1.LOG"),
              crLfLines({hyphens(66), "      BBS : TEST BBS",
                         "     USER : JOHN SMITH entered SKYHOLLOW IGM on 01-19-1996", "     TIME : 10:00:00",
                         "USER BAUD : 38400 bps", " BBS BAUD : 19200 bps", "     PORT :  2", "      IRQ :  3",
                         "     NODE :  1"}));
    EXPECT_TRUE(node.console.showedInOrder({"Log writing ON"}));
    EXPECT_EQ(node.console.find("Log writing ON")->cells[0].attr, terminal::attribute(13, 0));
}

TEST(EntryLog, FossilBlockInTheGameDirectoryAfterTheDebugPause) {
    Node node;
    std::filesystem::create_directory("game");
    Session& s = node.session();
    setCaller(s);
    s.setUp[door_files::SetUpLine::GameDirectory] = "game/";
    s.nodeNumber = 12;
    s.lineSettings.fossil = 1;
    s.setUp[door_files::SetUpLine::Debug] = "YES";
    s.setUp[door_files::SetUpLine::LogWriting] = "YES";
    writeEntryLog(s);
    EXPECT_EQ(node.dir.read("game/NODE12.LOG"),
              crLfLines({hyphens(66), "      BBS : TEST BBS",
                         "     USER : JOHN SMITH entered SKYHOLLOW IGM on 01-19-1996", "     TIME : 10:00:01",
                         "USER BAUD : FOSSIL ACTIVE", " BBS BAUD : FOSSIL ACTIVE",
                         "     PORT : FOSSIL ACTIVE", "      IRQ : FOSSIL ACTIVE", "     NODE :  12"}));
}

TEST(EntryLog, AnythingButYesWritesNothing) {
    for (const char* text : {"", "NO", " YES", "YES ", "Y"}) {
        Node node;
        Session& s = node.session();
        setCaller(s);
        s.setUp[door_files::SetUpLine::LogWriting] = text;
        writeEntryLog(s);
        EXPECT_FALSE(node.dir.exists("NODE1.LOG")) << '"' << text << '"';
        EXPECT_TRUE(node.console.showed("Log writing OFF")) << '"' << text << '"';
    }
}

TEST(ExitBlock, KeepsTheTimeLeftTextAsItStands) {
    // The text is written as it stands, so " 25" leaves two blanks after the colon and "30" one.
    for (const std::string left : {" 25", "30"}) {
        Node node;
        Session& s = node.session();
        setCaller(s);
        s.timeLeftText = left;
        // Earlier content shows that the block is appended and the log not started anew.
        node.dir.write("NODE1.LOG", "before\r\n");
        appendExitBlock(s);
        EXPECT_EQ(node.dir.read("NODE1.LOG"),
                  crLfLines({"before", "     USER : JOHN SMITH exited SKYHOLLOW IGM on 01-19-1996",
                             "     TIME : 10:00:00", " TIMELEFT : " + left, "", hyphens(73), ""}));
    }
}

TEST(CarrierLine, NamesNodeCallerDateAndTime) {
    Node node;
    Session& s = node.session();
    setCaller(s);
    s.nodeNumber = 3;
    // 61 seconds move the clock from 10:00:00 to 10:01:01, so minutes and seconds both change.
    node.visit.clock.advance(61'000);
    appendCarrierLine(s);
    EXPECT_EQ(node.dir.read("NODE3.LOG"),
              crLfLines({"LOSS OF CARRIER...NODE:3 -> User : JOHN SMITH / 01-19-1996 at 10:01:01"}));
}

// The check does more than answer: a missing file also costs a line in SKYHOL.ERR, two bells, a
// message on the console and at least two seconds.
TEST(FileExists, AMissingFileIsReportedAndLeavesNothingBehind) {
    Node node;
    Session& s = node.session();
    EXPECT_FALSE(fileExists(s, "SKYHOL.DAT"));
    EXPECT_FALSE(node.dir.exists("SKYHOL.DAT"));
    EXPECT_EQ(node.dir.read("SKYHOL.ERR"), "SKYHOL.DAT <<----- NOT FOUND  01-19-1996\r\n");
    EXPECT_EQ(node.visit.console.bells(), 2);
    EXPECT_TRUE(node.console.showed("SKYHOL.DAT not found"));
    EXPECT_GE(node.visit.clock.elapsed(), 2000);
    // The report stays on the node's side and nothing of it goes to the caller.
    EXPECT_EQ(node.visit.line.sent(), "");
}

TEST(FileExists, AnEmptyFileCountsAsMissingAndIsDeleted) {
    Node node;
    std::filesystem::create_directory("game");
    Session& s = node.session();
    s.setUp[door_files::SetUpLine::GameDirectory] = "game/";
    node.dir.write("intro1.ans", "");
    EXPECT_FALSE(fileExists(s, "INTRO1.ANS"));
    EXPECT_FALSE(node.dir.exists("intro1.ans"));
    EXPECT_FALSE(node.dir.exists("INTRO1.ANS"));
    EXPECT_EQ(node.dir.read("game/SKYHOL.ERR"), "INTRO1.ANS <<----- NOT FOUND  01-19-1996\r\n");
}

TEST(FileExists, OneByteIsEnoughAndNothingIsLogged) {
    Node node;
    Session& s = node.session();
    node.dir.write("INFO.1", "x");
    node.dir.write("screen.ans", "y");
    EXPECT_TRUE(fileExists(s, "INFO.1"));
    EXPECT_TRUE(fileExists(s, "SCREEN.ANS"));
    EXPECT_EQ(node.dir.read("INFO.1"), "x");
    EXPECT_FALSE(node.dir.exists("SKYHOL.ERR"));
    EXPECT_EQ(node.visit.console.bells(), 0);
    // A file that is found costs no time: the pause belongs to the report.
    EXPECT_EQ(node.visit.clock.elapsed(), 0);
}

TEST(FileExists, NoErrorLogToWriteReportsTwiceAndEndsTheProgram) {
    Node node;
    Session& s = node.session();
    s.setUp[door_files::SetUpLine::GameDirectory] = "nowhere/";
    EXPECT_THROW(fileExists(s, "INFO.1"), ProgramEnded);
    EXPECT_EQ(node.visit.console.bells(), 4);
    int reports = 0;
    for (int row = 1; row <= terminal::screenRows; ++row) {
        reports += node.visit.console.shown().rowText(row).starts_with("INFO.1 not found") ? 1 : 0;
    }
    EXPECT_EQ(reports, 2);
    EXPECT_FALSE(node.dir.exists("INFO.1"));
}

TEST(FileExists, AVisitWhoseGameDirectoryIsMissingEndsInTheTrapAtThePlayerFile) {
    Node node;
    testing::Configuration def;
    def.lines[1] = "nowhere/";
    def.lines[5] = "NO";
    node.writeStandardFiles(def);
    // The trap ends the visit in an orderly way, so the exit code is still 0.
    EXPECT_EQ(node.run(), 0);
    // The player file is the first file the directory must hold.
    EXPECT_TRUE(node.console.showedInOrder({"Please notify SYSOP: Pgm failure in SKYHOLLOW IGM DOOR"}));
    EXPECT_FALSE(node.console.showed("SKYHOL.DAT FOUND!"));
    EXPECT_TRUE(node.visit.opener.requests().empty());
    // The drop file is as the host wrote it, unlike after a full visit, which changes one of its
    // lines.
    EXPECT_EQ(node.dir.read("INFO.1"), testing::DropFile{}.text());
}

TEST(FileExists, AFileMissingWhereTheDoorMayNotCreateItIsSimplyMissing) {
    // The node's directory first: the unprivileged user may not be able to
    // make one.
    Node node;
    // The child gives up its rights before it writes here, so the directory must belong to the
    // ordinary user by then.
    testing::handToOrdinaryUser(node.dir.path());
    // Root ignores permission bits, so the read-only directory means something only to an ordinary
    // user. A child process drops the rights, and the test process keeps its own.
    const auto outcome = testing::inChild([&node] {
        testing::becomeOrdinaryUser();
        std::filesystem::create_directory("screens");
        node.dir.write("screens/SCREEN1.ANS", "x");
        ::chmod("screens", 0555);
        Session& s = node.session();
        // The child's findings travel back as text. A ProgramError would appear as "error" with
        // its code, so "missing" proves that the refused creation was not raised as one.
        std::string report;
        for (const char* name : {"screens/INTRO1.ANS", "screens/SCREEN1.ANS"}) {
            try {
                report += fileExists(s, name) ? "found " : "missing ";
            } catch (const ProgramError& error) {
                report += "error " + std::to_string(error.code) + " ";
            }
        }
        ::chmod("screens", 0755);
        return report + "| " + node.dir.read("SKYHOL.ERR");
    });
    // Comes before the comparison, which has a meaning only if the child ran.
    SKY_REQUIRE_CHILD_RAN(outcome);
    EXPECT_EQ(outcome.report, "missing found | screens/INTRO1.ANS <<----- NOT FOUND  01-19-1996\r\n");
}

TEST(FileExists, ANameThatCannotBeOpenedGoesToTheTrap) {
    Node node;
    Session& s = node.session();
    // A missing directory in the name is an error of its own, not a missing file: it throws and
    // leaves no line in the log.
    EXPECT_THROW(fileExists(s, "nodir/INFO.1"), ProgramError);
    EXPECT_FALSE(node.dir.exists("SKYHOL.ERR"));
}

TEST(VisibleText, ControlBytesTakeCaretFormAndEverythingElseStays) {
    // The caret form flips bit 0x40: 0x1B becomes '[' and 0x7F becomes '?'. The explicit length 9
    // keeps the zero byte, at which a plain literal would end.
    EXPECT_EQ(visibleText(std::string("\x1b[2J\x07\t\0\x1f\x7f", 9)), "^[[2J^G^I^@^_^?");
    EXPECT_EQ(visibleText("\r\n"), "^M^J");
    // A caret in the text is not escaped, and bytes from 0x80 up pass through, so CP437 letters in
    // names survive.
    EXPECT_EQ(visibleText("JOHN ^ \x80\x82\xAE\xFF"), "JOHN ^ \x80\x82\xAE\xFF");
}

// Every byte below a blank, and DEL, outside the CR LF that ends each line.
bool onlyLineEndsAreControlBytes(const std::string& log) {
    for (std::size_t i = 0; i < log.size(); ++i) {
        const auto byte = static_cast<unsigned char>(log[i]);
        // Steps over the pair as a whole. A CR or LF on its own falls through to the next test and
        // fails it.
        if (log.compare(i, 2, "\r\n") == 0) {
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

TEST(VisibleText, NamesFromTheDropFileAndTheSetUpCannotDriveTheSysopsTerminal) {
    Node node;
    node.visit.line.arrive(10'000, "R");
    testing::Configuration def;
    // To a terminal this sequence sets the window title, the one in the directory name clears the
    // screen, and the one in the first name asks for a status reply.
    def.lines[2] = "EVIL\x1b]0;owned\x07 BBS";
    def.lines[8] = "scr\x1b[2J/";
    // The directory really exists, so its absent screen is reported as not found. Without it the
    // check would throw, as for "nodir/" above.
    std::filesystem::create_directory("scr\x1b[2J");
    testing::DropFile drop;
    drop.lines[6] = "JO\x1b[5nHN";
    // The length 7 counts the zero byte inside the name, which would otherwise cut it to "SM".
    drop.lines[7] = std::string("SM\0ITH\x7f", 7);
    node.writeStandardFiles(def, drop);
    EXPECT_EQ(node.run(), 0);

    const std::string nodeLog = node.dir.read("NODE1.LOG");
    for (const std::string line :
         {"      BBS : EVIL^[]0;owned^G BBS\r\n",
          "     USER : JO^[[5nHN SM^@ITH^? entered SKYHOLLOW IGM on 01-19-1996\r\n",
          "     USER : JO^[[5nHN SM^@ITH^? exited SKYHOLLOW IGM on 01-19-1996\r\n"}) {
        EXPECT_NE(nodeLog.find(line), std::string::npos) << line;
    }
    // The same missing screen is noted in both logs, each in its own wording, with the directory
    // name in caret form.
    EXPECT_EQ(node.dir.read("SKYHOL.ERR"), "scr^[[2J/INTRO1.ANS <<----- NOT FOUND  01-19-1996\r\n");
    EXPECT_EQ(node.dir.read("SYSOP.LOG"), "scr^[[2J/INTRO1.ANS<<--- NOT FOUND\r\n");
    for (const char* log : {"NODE1.LOG", "SKYHOL.ERR", "SYSOP.LOG"}) {
        EXPECT_TRUE(onlyLineEndsAreControlBytes(node.dir.read(log))) << log;
    }
    // The host's own file keeps its bytes.
    drop.lines[4] = "28";
    EXPECT_EQ(node.dir.read("INFO.1"), drop.text());
}

}  // namespace
}  // namespace sky::session
