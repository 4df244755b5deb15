// skyhol-admin's commands over a small player file: what each prints, its
// exit status and the files it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "admin/commands.hpp"
#include "admin/record_reading.hpp"
#include "doubles/child_process.hpp"
#include "doubles/utf8_cases.hpp"
#include "doubles/visit.hpp"
#include "players/player_record.hpp"
#include "terminal/calendar.hpp"

namespace sky::admin {
namespace {

using testing::Configuration;
using testing::NodeDirectory;

// A fixed day, so the ages of the sample records do not change with the day the tests run.
std::int64_t today() {
    return terminal::dayNumber(2026, 12, 25);
}

// A name and its last visit: the records of the file, in order.
using Records = std::vector<std::pair<std::string, std::string>>;

// Records 1 and 5 bear one name in two cases, and record 4 has no readable date. Counted from
// today(), record 2 is 400 days old and record 5 exactly 100, which sets the limits the purge
// cases try.
Records originalRecords() {
    return {
        {"JOHN SMITH", "12-24-2026"}, {"OLD TIMER", "11-20-2025"},  {"Jane Doe", "12-25-2026"},
        {"NO DATE", "yesterday"},     {"john smith", "09-16-2026"},
    };
}

// The player file as bytes: encoded records one after another with nothing between them, so a
// record's place gives its number. Account and handle are the same in each.
std::string fileOf(const Records& records) {
    std::string bytes;
    for (const auto& [name, date] : records) {
        players::PlayerRecord record;
        record.bbsName = players::fieldText(name, players::nameWidth);
        record.account = players::fieldText("7", players::accountWidth);
        record.lastPlayed = players::fieldText(date, players::dateWidth);
        record.handle = players::fieldText("Bram", players::handleWidth);
        const auto encoded = players::encode(record);
        bytes.append(encoded.data(), encoded.size());
    }
    return bytes;
}

struct Ran {
    int status;
    std::string out;
    std::string err;
};

// Runs one command in this process against `dir`. The -d option goes in front of the words, so an
// empty list still reaches the command line as an option without a command.
Ran run(const NodeDirectory& dir, std::vector<std::string> words, bool terminal = false) {
    words.insert(words.begin(), {"-d", dir.path()});
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        runCommand(words, out, err,
                   {.charset = platform::Charset::Utf8, .outputIsTerminal = terminal, .today = today()});
    return {status, out.str(), err.str()};
}

class AdminTest : public ::testing::Test {
protected:
    void SetUp() override {
        Configuration configuration;
        configuration.lines[1] = "game/";
        dir.write("SKYHOL.DEF", configuration.text());
        std::filesystem::create_directory(dir.path() + "/game");
        dir.write("game/SKYHOL.DAT", fileOf(originalRecords()));
    }
    NodeDirectory dir;
};

TEST_F(AdminTest, EachCommandPrintsItsAnswerAndLeavesThePlayerFileAsItSays) {
    const Records original = originalRecords();
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string printed;  // in standard output, or in standard error on failure
        // Leaving it empty also means that no backup may appear, so a command that empties the
        // file could not be described here.
        Records left;         // empty: the file as it was, and no backup
    };
    // The purge at 100 days removes record 2, at 400 days, but keeps record 5, which is exactly
    // 100 days old: the limit itself is not older. Record 4 stays because its age cannot be told.
    // At 500 days nothing qualifies, and the command succeeds without touching the file.
    const std::vector<Case> cases{
        {{"players"},
         0,
         "    2  OLD TIMER                       7     Bram                            11-20-2025\n",
         {}},
        {{"show", " jOhN smith "}, 0, "record       5\nname         john smith\n", {}},
        {{"show", "NOBODY"}, 1, "skyhol-admin: no player NOBODY in ", {}},
        {{"reset", "Jane DOE"},
         0,
         "reset record 3, Jane Doe\n",
         {original[0], original[1], {"Jane Doe", "12-24-2026"}, original[3], original[4]}},
        {{"remove", "john smith"},
         0,
         "removed record 1, JOHN SMITH\nremoved record 5, john smith\n",
         {original[1], original[2], original[3]}},
        {{"purge", "--older-than", "100"},
         0,
         "removed record 2, OLD TIMER\n1 record removed; 1 kept whose last played is not a date\n",
         {original[0], original[2], original[3], original[4]}},
        {{"purge", "--older-than", "500"}, 0, "0 records removed", {}},
        {{"purge", "--older-than", "-1"}, 2, "--older-than takes a number of days", {}},
        {{"remove", "NOBODY"}, 1, "no player NOBODY", {}},
        {{"frobnicate"}, 2, "unknown command: frobnicate", {}},
        {{}, 2, "no command", {}},
        {{"show"}, 2, "show takes one NAME", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.empty() ? "(nothing)" : c.words.front() + " " + std::to_string(c.words.size()));
        // Cases must not build on each other: an earlier reset or removal has changed the file and
        // left a backup, which would make the next case's checks wrong.
        dir.write("game/SKYHOL.DAT", fileOf(original));
        std::filesystem::remove(dir.path() + "/game/SKYHOL.DAT.bak");
        const Ran result = run(dir, c.words);
        EXPECT_EQ(result.status, c.status) << result.err;
        const std::string& printed = c.status == 0 ? result.out : result.err;
        // The text may stand anywhere in the output, so a case can name just the part that
        // matters, and messages can end in a path that differs from run to run.
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        // Standard error is empty exactly when the command succeeded; a warning beside status 0
        // would fail here.
        EXPECT_EQ(c.status == 0, result.err.empty()) << result.err;
        EXPECT_EQ(dir.read("game/SKYHOL.DAT"), fileOf(c.left.empty() ? original : c.left));
        EXPECT_EQ(dir.exists("game/SKYHOL.DAT.bak"), !c.left.empty());
        if (!c.left.empty()) {
            EXPECT_EQ(dir.read("game/SKYHOL.DAT.bak"), fileOf(original));
        }
        EXPECT_FALSE(dir.exists("game/SKYHOL.DAT.tmp"));
    }
}

TEST_F(AdminTest, ShowTellsEveryRecordOfTheNameWholeUnderItsLabels) {
    const Ran result = run(dir, {"show", "John Smith"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "record       1\n"
              "name         JOHN SMITH\n"
              "account      7\n"
              "handle       Bram\n"
              "last played  12-24-2026\n"
              "kept for LORD's tools  1 1 1 1 0 1 1\n"
              "\n"
              "record       5\n"
              "name         john smith\n"
              "account      7\n"
              "handle       Bram\n"
              "last played  09-16-2026\n"
              "kept for LORD's tools  1 1 1 1 0 1 1\n");
}

TEST_F(AdminTest, PlayersAsJsonCarryTheNamesInUtf8AndEscapedAndTheDatesInIso8601) {
    dir.write("game/SKYHOL.DAT", fileOf({{"J\x94RG \"Q\"", "12-25-2026"}, {"NO DATE", "never"}}));
    const Ran result = run(dir, {"players", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(
        result.out,
        "[\n  {\"number\": 1, \"name\": \"J\xC3\xB6RG \\\"Q\\\"\", \"account\": \"7\", \"handle\": \"Bram\", "
        "\"lastPlayed\": \"2026-12-25\", \"lastPlayedAsRecorded\": \"12-25-2026\"},\n"
        "  {\"number\": 2, \"name\": \"NO DATE\", \"account\": \"7\", \"handle\": \"Bram\", "
        "\"lastPlayed\": null, \"lastPlayedAsRecorded\": \"never\"}\n]\n");
    // A name typed in UTF-8 finds the CP437 one.
    EXPECT_EQ(run(dir, {"show", "j\xC3\xB6rg \"q\""}).status, 0);
}

TEST_F(AdminTest, WithoutAPlayerFileEveryPlayerCommandFailsAndMakesNone) {
    std::filesystem::remove(dir.path() + "/game/SKYHOL.DAT");
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"players"}, {"show", "A B"}, {"reset", "A B"}, {"purge", "--older-than", "1"}}) {
        const Ran result = run(dir, words);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        // The message must give the whole path, with the directory from -d and game/ from the
        // configuration joined.
        EXPECT_NE(result.err.find("no player file " + dir.path() + "/game/SKYHOL.DAT"), std::string::npos)
            << result.err;
    }
    // A command that opened the file in a creating mode would have left an empty one here.
    EXPECT_FALSE(dir.exists("game/SKYHOL.DAT"));
}

TEST_F(AdminTest, CheckFailsOnAWrongSetUpAndSaysWhatToDo) {
    Configuration configuration;
    configuration.lines[1] = "game";  // no trailing slash
    dir.write("SKYHOL.DEF", configuration.text());
    dir.write("gameSKYHOL.DAT", fileOf(originalRecords()));
    dir.write("INFO.2", "7\r\n3\r\n");  // short
    const Ran result = run(dir, {"check"});
    EXPECT_EQ(result.status, 1);
    const std::string slash =
        "FAIL  line 2 does not end in /: the door joins names to it as written, making gameSKYHOL.DAT\n"
        "      -> end line 2 with /\n";
    for (const std::string& expected : std::vector<std::string>{
             slash, "INFO.2: the file ends too early\n",
             "warn  \"JOHN SMITH\" is in records 1, 5\n      -> the door always takes record 1",
             "gameSKYHOL.DAT: 5 whole records\n", "INTRO1.ANS is missing\n"}) {
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
    }

    configuration.lines[1] = "game/";
    dir.write("SKYHOL.DEF", configuration.text());
    std::filesystem::remove(dir.path() + "/INFO.2");
    const Ran clean = run(dir, {"check"});
    EXPECT_EQ(clean.status, 0) << clean.out;
    EXPECT_NE(clean.out.find("Nothing failed.\n"), std::string::npos);
    dir.write("game/SKYHOL.DAT", fileOf({{"ANN LEE", "12-25-2026"}}));
    const Ran one = run(dir, {"check"});
    EXPECT_NE(one.out.find("SKYHOL.DAT: 1 whole record\n"), std::string::npos) << one.out;
}

// A set-up that passes the check: a node, its screens and its player file.
void writeSetUp(const NodeDirectory& dir) {
    Configuration configuration;
    configuration.lines[1] = "game/";
    dir.write("SKYHOL.DEF", configuration.text());
    std::filesystem::create_directory(dir.path() + "/game");
    dir.write("game/SKYHOL.DAT", fileOf({{"JOHN SMITH", "12-24-2026"}}));
    testing::DropFile drop;
    drop.lines[8] = "0";  // a local logon: no serial port to find
    dir.write("INFO.1", drop.text());
    for (const char* screen : {"INTRO1", "CHANCE", "SCREEN1", "SCREEN2"}) {
        for (const char* extension : {".ANS", ".RIP"}) {
            dir.write(std::string(screen) + extension, "screen");
        }
    }
}

// What stands where the door wants a file, made in place of what was there.
struct Refusal {
    const char* file;
    std::function<void(const std::string& path)> make;
    std::string failed;  // the item, after the node's directory
    std::string todo;
};

void expectTheOneFailure(const NodeDirectory& dir, const Refusal& refusal) {
    SCOPED_TRACE(refusal.file);
    const std::string path = dir.path() + "/" + refusal.file;
    std::filesystem::remove(path);
    refusal.make(path);
    const Ran result = run(dir, {"check"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("FAIL  " + dir.path() + "/" + refusal.failed + "\n      -> " + refusal.todo),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\n1 item failed.\n"), std::string::npos) << result.out;
    std::filesystem::remove_all(path);
}

void fifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

void directory(const std::string& path) {
    std::filesystem::create_directory(path);
}

// The door stops at a FIFO or a directory where it opens a file: so does
// the check, never saying "ok", and without opening it or making anything.
TEST(AdminCheck, AFifoOrADirectoryWhereTheDoorOpensAFileFails) {
    NodeDirectory dir;
    writeSetUp(dir);
    // The door's own user's link is followed, as the door follows it.
    std::filesystem::create_directory(dir.path() + "/art");
    dir.write("art/INTRO1.ANS", "screen");
    std::filesystem::remove(dir.path() + "/INTRO1.ANS");
    std::filesystem::create_symlink("art/INTRO1.ANS", dir.path() + "/INTRO1.ANS");
    const Ran clean = run(dir, {"check"});
    EXPECT_EQ(clean.status, 0) << clean.out;
    EXPECT_NE(clean.out.find("ok    " + dir.path() + "/INTRO1.ANS\n"), std::string::npos) << clean.out;
    for (const char* made :
         {"game/SKYHOL.LCK", "game/SKYHOL.ERR", "game/SYSOP.LOG", "game/NODE1.LOG", "MAIL7.DAT"}) {
        EXPECT_FALSE(dir.exists(made)) << made;
    }

    const std::string made = "remove it: the door makes the file when it needs it";
    const Refusal refusals[] = {
        {"CHANCE.ANS", fifo, "CHANCE.ANS is a FIFO, not an ordinary file",
         "put an ordinary file in its place"},
        {"game/SKYHOL.LCK", directory, "game/SKYHOL.LCK is a directory, not an ordinary file",
         made + "; meanwhile the door plays on without it"},
        {"game/NODE1.LOG", fifo, "game/NODE1.LOG is a FIFO, not an ordinary file", made},
        {"game/SYSOP.LOG", directory, "game/SYSOP.LOG is a directory, not an ordinary file", made},
        {"MAIL7.DAT", directory, "MAIL7.DAT is a directory, not an ordinary file", made},
        {"game/SKYHOL.DAT", fifo, "game/SKYHOL.DAT is a FIFO, not an ordinary file", made},
        {"INFO.1", directory, "INFO.1 is a directory, not an ordinary file",
         "put an ordinary file in its place"},
        {"SKYHOL.DEF", fifo, "SKYHOL.DEF is a FIFO, not an ordinary file",
         "put an ordinary file in its place"},
    };
    for (const Refusal& refusal : refusals) {
        NodeDirectory fresh;
        writeSetUp(fresh);
        expectTheOneFailure(fresh, refusal);
    }
}

// Another user's link, anywhere in a chain, could lead the door's writes
// anywhere it may write; the door refuses it, and so does the check.
TEST(AdminCheck, AnotherUsersLinkAtAFileTheDoorOpensFailsAndIsNamed) {
    if (::geteuid() != 0) {
        if (testing::inContinuousIntegration()) {
            FAIL() << "a link of another user can only be made by root (lchown)";
        }
        GTEST_SKIP() << "a link of another user can only be made by root (lchown)";
    }
    const auto othersLink = [](const std::string& target) {
        return [target](const std::string& path) {
            ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
            ASSERT_EQ(::lchown(path.c_str(), 4242, 4242), 0);
        };
    };
    const std::string link = " is a symbolic link of another user, which the door does not follow";
    const std::string todo = "remove the link, or make it again as root or as the owner of its directory";
    const Refusal refusals[] = {
        {"INTRO1.ANS", othersLink("CHANCE.ANS"), "INTRO1.ANS" + link, todo},
        {"game/SKYHOL.LCK", othersLink("../SKYHOL.DEF"), "game/SKYHOL.LCK" + link,
         todo + "; meanwhile the door plays on without it"},
        {"game/SKYHOL.ERR", othersLink("/dev/null"), "game/SKYHOL.ERR" + link, todo},
        {"MAIL7.DAT", othersLink("nowhere/MAIL7.DAT"), "MAIL7.DAT" + link, todo},
        {"game/SKYHOL.DAT", othersLink("../INFO.1"), "game/SKYHOL.DAT" + link, todo},
    };
    for (const Refusal& refusal : refusals) {
        NodeDirectory dir;
        writeSetUp(dir);
        expectTheOneFailure(dir, refusal);
    }
    // The door's own link to another user's link: the inner one is named.
    NodeDirectory dir;
    writeSetUp(dir);
    std::filesystem::create_directory(dir.path() + "/art");
    othersLink("../CHANCE.RIP")(dir.path() + "/art/LINK");
    expectTheOneFailure(
        dir,
        {"INTRO1.RIP", [](const std::string& path) { std::filesystem::create_symlink("art/LINK", path); },
         "INTRO1.RIP: " + dir.path() + "/art/LINK" + link, todo});
}

TEST_F(AdminTest, AScreenIsShownFromItsCellsNeverItsOwnSequences) {
    // Colours, a clear, a title-setting sequence and a cursor move.
    dir.write("INTRO1.ANS", "\x1b[2J\x1b[1;31mRED\x1b]0;owned\x07\r\n\x1b[3;5H\xC9\xCD\xBB");
    const Ran plain = run(dir, {"screen", "intro1"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The title sequence loses its escape and its bell, and the rest of it is plain text in cells.
    // The move to row 3, column 5 shows as an empty second line and four blanks before the box
    // characters.
    EXPECT_EQ(plain.out, "RED0;owned\n\n    \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n");

    const Ran coloured = run(dir, {"screen", "INTRO1.ANS"}, true);
    ASSERT_EQ(coloured.status, 0);
    // Bold with colour 31 comes out as the bright colour 91, written by the tool from the cell.
    // The escape sequence takes 10 characters and RED three, hence 13.
    EXPECT_EQ(coloured.out.substr(0, 13), "\x1b[0;91;40mRED");
    EXPECT_EQ(coloured.out.find("\x1b]"), std::string::npos);

    EXPECT_EQ(run(dir, {"screen", "MISSING"}).status, 1);
}

// A typed name's PC glyphs are the file's bytes; anything else, not being
// one, is kept as typed and so matches no stored name.
TEST(AdminTypedNames, AreReadAsTheDoorReadsUtf8) {
    for (const auto& c : testing::utf8Cases) {
        const std::string expected = c.cp437 ? std::string(1, static_cast<char>(*c.cp437)) : c.bytes;
        EXPECT_EQ(nameInFile(c.bytes + "q", true), expected + "q") << c.name;
    }
}

TEST(AdminCommandLine, HelpAndVersionAnswerAlone) {
    std::ostringstream out;
    std::ostringstream err;
    // Help needs no configuration, and the default surroundings are enough for it.
    EXPECT_EQ(runCommand({"--help"}, out, err, {}), 0);
    EXPECT_EQ(out.str().rfind("Usage: skyhol-admin [-d DIR] COMMAND\n", 0), 0U);
    EXPECT_EQ(runCommand({"-d"}, out, err, {}), 2);
    EXPECT_NE(err.str().find("-d needs a directory"), std::string::npos);
}

}  // namespace
}  // namespace sky::admin
