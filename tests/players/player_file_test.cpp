// SKYHOL.DAT: the record's bytes, the search with its local lines, new
// callers, the daily status and the save at exit.
#include "players/player_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/endings.hpp"
#include "base/texts.hpp"
#include "doubles/node.hpp"
#include "players/player_record.hpp"
#include "session/session.hpp"

namespace sky::players {
namespace {

using terminal::attribute;
using testing::knownCaller;
using testing::Node;
using testing::playerFile;
using testing::TestSession;

// A record as written by hand: name, account, date, the reserved integers
// 1, 258, -1, 0x7FFF, 0, 1, then the handle and reserved7 = 2.
const std::string fixture = std::string("JOHN SMITH                    ") + "7  " + "01-18-1996" +
                            std::string("\x01\x00\x02\x01\xFF\xFF\xFF\x7F\x00\x00\x01\x00", 12) +
                            "Bram                          " + std::string("\x02\x00", 2);

// The widths add up as 30 + 3 + 10 + 12 + 30 + 2 = 87. The integers are stored low byte first: 02
// 01 reads as 258, while a swapped order would give 513, and -1 and 32767 pin the sign and the
// upper end of a 16-bit value.
TEST(PlayerRecord, ReadsAndWritesTheEightySevenBytesOfTheLayout) {
    ASSERT_EQ(fixture.size(), recordSize);
    const PlayerRecord record = decode(fixture);
    EXPECT_EQ(record.bbsName, "JOHN SMITH                    ");
    EXPECT_EQ(record.account, "7  ");
    EXPECT_EQ(record.lastPlayed, "01-18-1996");
    EXPECT_EQ(record.handle, "Bram                          ");
    EXPECT_EQ(record.reserved1, 1);
    EXPECT_EQ(record.reserved2, 258);
    EXPECT_EQ(record.reserved3, -1);
    EXPECT_EQ(record.reserved4, 32767);
    EXPECT_EQ(record.reserved5, 0);
    EXPECT_EQ(record.reserved6, 1);
    EXPECT_EQ(record.reserved7, 2);
    // decode keeps the padding blanks, so encoding the untouched record must give back the same
    // bytes, not merely an equal record.
    const auto bytes = encode(record);
    EXPECT_EQ(std::string(bytes.data(), bytes.size()), fixture);
}

// fieldText is what makes a text fit, and encode must do the same on its own: a session's texts
// can be longer than the fields they go into.
TEST(PlayerRecord, TextsAreCutOrPaddedToTheirWidth) {
    EXPECT_EQ(fieldText("7", 3), "7  ");
    EXPECT_EQ(fieldText("12345", 3), "123");
    EXPECT_EQ(fieldText("", 3), "   ");
    PlayerRecord record;
    record.handle = std::string(40, 'h');  // longer than its field
    const auto bytes = encode(record);
    EXPECT_EQ(decode(std::string_view(bytes.data(), bytes.size())).handle, std::string(30, 'h'));
    // Offset 85 is 30 + 3 + 10 + 12 + 30, the low byte of reserved7, which is 1 in a default
    // record; a spilled 'h' would show as 104.
    EXPECT_EQ(bytes[85], 1);  // the handle did not spill into reserved7
}

// A caller in a node whose game directory is the current one.
struct PlayerFile : ::testing::Test {
    Node node;
    // Bound from node, so node has to stay declared above it.
    Session& s = node.session();

    void SetUp() override {
        s.callerName = "JOHN SMITH";
        s.dropFile[door_files::DropLine::Account] = "7";
        s.dropFile[door_files::DropLine::Handle] = "Bram";
    }
    void write(std::initializer_list<PlayerRecord> records) const {
        node.dir.write("SKYHOL.DAT", playerFile(records));
    }
    std::string file() const { return node.dir.read("SKYHOL.DAT"); }
    PlayerRecord record(std::size_t number) const {
        return decode(std::string_view(file()).substr((number - 1) * recordSize, recordSize));
    }
    // The local screen's rows, without trailing blanks.
    std::vector<std::string> rows(int first, int last) const {
        std::vector<std::string> texts;
        for (int row = first; row <= last; ++row) {
            std::string text = s.screen.rowText(row);
            texts.push_back(text.erase(text.find_last_not_of(' ') + 1));
        }
        return texts;
    }
};

// The search runs from record 1 and stops at the match, so DAN and EVE are never announced and
// rows 10 and 11 stay blank. Each miss prints the number to be tried next, then the verdict.
TEST_F(PlayerFile, FindsTheCallerAtRecordThreeOfFiveWithItsLocalLines) {
    write({knownCaller("ANN"), knownCaller("BOB"), knownCaller(), knownCaller("DAN"), knownCaller("EVE")});
    const std::string before = file();
    findOrAddPlayer(s);
    EXPECT_EQ(rows(1, 11), (std::vector<std::string>{
                               "SKYHOL.DAT FOUND!",
                               "Searching RECORD # : 1  for : JOHN SMITH",
                               " 2",
                               "NO MATCH!",
                               "Searching RECORD # : 2  for : JOHN SMITH",
                               " 3",
                               "NO MATCH!",
                               "Searching RECORD # : 3  for : JOHN SMITH",
                               "FOUND!",
                               "",
                               "",
                           }));
    EXPECT_EQ(s.screen.cell(1, 1).attr, attribute(14, 0));
    EXPECT_EQ(s.screen.cell(2, 1).attr, attribute(5, 0));
    EXPECT_EQ(s.screen.cell(3, 2).attr, attribute(15, 0));
    EXPECT_EQ(s.screen.cell(3, 3).glyph, ' ');  // " 2 ": the blank after it
    EXPECT_EQ(s.playerRecordNumber, 3);
    EXPECT_EQ(s.playState, PlayState::NotPlayedToday);
    EXPECT_EQ(heldRecord(s), knownCaller());
    // Finding a caller writes nothing: the stored date stays at yesterday's until
    // savePlayerRecord.
    EXPECT_EQ(file(), before);
    EXPECT_EQ(node.visit.console.bells(), 0);
}

// Blanks around a name are ignored on either side of the comparison, but blanks inside it count,
// and a longer name that merely begins with the caller's is no match.
TEST_F(PlayerFile, MatchesNamesWhateverTheirCaseAndSurroundingBlanks) {
    struct Case {
        const char* stored;
        const char* caller;
        bool found;
    };
    const Case cases[] = {
        {"john smith", "JOHN SMITH", true},   {"  JOHN SMITH", "JOHN SMITH", true},
        {"JOHN SMITH", " John Smith ", true}, {"JOHN  SMITH", "JOHN SMITH", false},
        {"JOHN SMITHS", "JOHN SMITH", false}, {"J\x8ERG", "J\x84rg", false},  // only a to z change case
    };
    for (const Case& c : cases) {
        // A fresh node for each case, because a caller who isn't found is added and would be there
        // for the next case.
        Node local;
        Session& t = local.session();
        t.callerName = c.caller;
        local.dir.write("SKYHOL.DAT", playerFile({knownCaller(c.stored)}));
        findOrAddPlayer(t);
        // The file holds one record, so the number alone tells the outcome: 1 is the stored
        // record, 2 a new one added after it.
        EXPECT_EQ(t.playerRecordNumber, c.found ? 1 : 2) << c.stored << " / " << c.caller;
    }
}

TEST_F(PlayerFile, AddsANewCallerAfterTheLastRecord) {
    write(
        {knownCaller("ANN"), knownCaller("BOB"), knownCaller("CAT"), knownCaller("DAN"), knownCaller("EVE")});
    const std::string before = file();
    s.dropFile[door_files::DropLine::Account] = "12345";
    s.dropFile[door_files::DropLine::Handle] = std::string(35, 'H');
    findOrAddPlayer(s);
    ASSERT_EQ(file().size(), before.size() + recordSize);
    EXPECT_EQ(file().substr(0, before.size()), before);
    PlayerRecord added;
    added.bbsName = fieldText("JOHN SMITH", nameWidth);
    added.account = "123";
    added.lastPlayed = "01-19-1996";
    added.handle = std::string(30, 'H');
    EXPECT_EQ(record(6), added);
    EXPECT_EQ(heldRecord(s), added);
    EXPECT_EQ(s.playerRecordNumber, 6);
    EXPECT_EQ(s.playState, PlayState::NewPlayer);
    EXPECT_EQ(rows(15, 18),
              (std::vector<std::string>{" 6", "NO MATCH!", "<EOF>", "ADDING NEW PLAYER : JOHN SMITH"}));
    EXPECT_EQ(node.visit.console.bells(), 0);
}

TEST(PlayerFileReleases, Release053RingsOnceForANewPlayer) {
    for (const Release* release : testing::everyRelease()) {
        Node node(*release);
        Session& s = node.session();
        s.callerName = "NEW CALLER";
        node.dir.write("SKYHOL.DAT", playerFile({knownCaller()}));
        findOrAddPlayer(s);
        // Releases are told apart by address, so release053() has to return the same object that
        // everyRelease() lists.
        EXPECT_EQ(node.visit.console.bells(), release == &releases::release053() ? 1 : 0)
            << release->identity.programVersion;
    }
}

TEST_F(PlayerFile, AMissingOrEmptyFileIsMadeWithTheCallerAsRecordOne) {
    for (const bool empty : {false, true}) {
        Node local;
        Session& t = local.session();
        t.callerName = "JOHN SMITH";
        t.dropFile[door_files::DropLine::Account] = "7";
        t.dropFile[door_files::DropLine::Handle] = "Bram";
        if (empty) {
            local.dir.write("SKYHOL.DAT", "");
        }
        findOrAddPlayer(t);
        PlayerRecord first = knownCaller();
        first.lastPlayed = "01-19-1996";
        EXPECT_EQ(local.dir.read("SKYHOL.DAT"), playerFile({first}));
        EXPECT_EQ(t.playerRecordNumber, 1);
        EXPECT_EQ(t.playState, PlayState::NewPlayer);
        EXPECT_TRUE(local.console.showedInOrder({"SKYHOL.DAT not found", "SKYHOL.DAT <----- NOT FOUND",
                                                 "INITIALIZING SKYHOL DATABASE",
                                                 "OPENING A NEW DATA FILE for SKYHOL"}));
        const auto& opening = local.console.find("SKYHOL.DAT <----- NOT FOUND")->cells;
        EXPECT_EQ(opening[0].attr, attribute(10, 0));
        EXPECT_EQ(opening[11].attr, attribute(14, 0));
        EXPECT_EQ(local.console.find("OPENING A NEW DATA FILE for SKYHOL")->cells[0].attr, attribute(11, 0));
        // Two for the file check, one for the new file.
        EXPECT_EQ(local.visit.console.bells(), 3);
        // The file check's two seconds and the pause after the new file.
        EXPECT_GE(local.visit.clock.elapsed(), 3000);
        EXPECT_LT(local.visit.clock.elapsed(), 3100);
        EXPECT_EQ(local.dir.read("SKYHOL.ERR"), "SKYHOL.DAT <<----- NOT FOUND  01-19-1996\r\n");
    }
}

// The date is compared as text, not as a date: "1-19-1996 " and "01/19/1996" name the same day but
// don't equal "01-19-1996", so the caller counts as not having played.
TEST_F(PlayerFile, TheStoredDateSaysWhetherTheCallerPlayedToday) {
    struct Case {
        const char* lastPlayed;
        PlayState playState;
    };
    const Case cases[] = {{"01-19-1996", PlayState::PlayedToday},
                          {"01-18-1996", PlayState::NotPlayedToday},
                          {"1-19-1996 ", PlayState::NotPlayedToday},
                          {"01/19/1996", PlayState::NotPlayedToday}};
    for (const Case& c : cases) {
        Node local;
        Session& t = local.session();
        t.callerName = "JOHN SMITH";
        PlayerRecord stored = knownCaller();
        stored.lastPlayed = c.lastPlayed;
        local.dir.write("SKYHOL.DAT", playerFile({stored}));
        findOrAddPlayer(t);
        // Both daily flags follow the play state: set when the caller was already here today,
        // cleared when a new day begins for him.
        const std::int16_t flag = c.playState == PlayState::PlayedToday ? 1 : 0;
        EXPECT_EQ(t.playState, c.playState) << c.lastPlayed;
        EXPECT_EQ(t.wagonFixedToday, flag) << c.lastPlayed;
        EXPECT_EQ(t.oldManPaidToday, flag) << c.lastPlayed;
    }
}

// Only the first 30 characters, "BARTHOLOMEW MONTGOMERY-WORTHIN", are stored. The search must cut
// the caller's name the same way; comparing all 34 would never match and would add another record
// at every visit.
TEST_F(PlayerFile, ANameLongerThanItsFieldIsFoundAgainOnTheNextVisit) {
    s.callerName = "BARTHOLOMEW MONTGOMERY-WORTHINGTON";  // 34 characters
    write({knownCaller()});
    findOrAddPlayer(s);
    ASSERT_EQ(s.playerRecordNumber, 2);
    savePlayerRecord(s);

    // The second visit is a node with a directory of its own, so the file is carried over by hand.
    Node next;
    next.dir.write("SKYHOL.DAT", file());
    Session& t = next.session();
    t.callerName = s.callerName;
    findOrAddPlayer(t);
    EXPECT_EQ(t.playerRecordNumber, 2);
    EXPECT_EQ(t.playState, PlayState::PlayedToday);
    EXPECT_EQ(next.dir.read("SKYHOL.DAT").size(), 2 * recordSize);
}

// 2 * 87 + 40 = 214 bytes hold two whole records. The new one goes to byte 174, where the stray
// bytes begin, and covers them, leaving 261 bytes. Appending at the file's end instead would put
// every later record out of step.
TEST_F(PlayerFile, StrayBytesAfterTheLastRecordAreNeitherReadNorKept) {
    const std::string stray(40, 'x');
    node.dir.write("SKYHOL.DAT", playerFile({knownCaller("ANN"), knownCaller("BOB")}) + stray);
    s.callerName = "xxxxxxxxxx";
    findOrAddPlayer(s);
    EXPECT_EQ(s.playerRecordNumber, 3);
    EXPECT_EQ(file().size(), 3 * recordSize);
    EXPECT_EQ(trimRight(record(3).bbsName), "xxxxxxxxxx");
    EXPECT_FALSE(node.console.showed("Searching RECORD # : 3  for : xxxxxxxxxx"));
}

// Ten bytes are not an empty file, so it counts as found and nothing is initialized, yet 10 / 87
// gives no records. The text equals the caller's name and still must not match.
TEST_F(PlayerFile, AFileOfFewerBytesThanARecordHoldsNoRecord) {
    node.dir.write("SKYHOL.DAT", "JOHN SMITH");
    findOrAddPlayer(s);
    EXPECT_EQ(s.playerRecordNumber, 1);
    EXPECT_EQ(s.playState, PlayState::NewPlayer);
    EXPECT_EQ(file().size(), recordSize);
    EXPECT_TRUE(node.console.showedInOrder({"SKYHOL.DAT FOUND!", "<EOF>", "ADDING NEW PLAYER : JOHN SMITH"}));
}

TEST_F(PlayerFile, DebugListsEachRecordSearchedAndTheOneFound) {
    s.setUp[door_files::SetUpLine::Debug] = "YES";
    write({knownCaller("ANN"), knownCaller()});
    findOrAddPlayer(s);
    EXPECT_TRUE(node.console.showedInOrder({
        "SKYHOL.DAT FOUND!",
        "NUMBER OF RECORDS :  2",
        "Searching RECORD # : 1  for : JOHN SMITH",
        "ANN",
        "JOHN SMITH",
        "NO MATCH!",
        "Searching RECORD # : 2  for : JOHN SMITH",
        "FOUND!",
        "RECORD NUMBER # :  2",
        "PLAYER BBS NAME : JOHN SMITH",
        " LORD ACCOUNT # : 7",
        "    LAST PLAYED : 01-18-1996",
        "    LORD HANDLE : Bram",
        "         STATUS : NEVER PLAYED TODAY",
    }));
    // A second for each record read.
    EXPECT_GE(node.visit.clock.elapsed(), 2000);
    EXPECT_LT(node.visit.clock.elapsed(), 2100);
}

TEST_F(PlayerFile, DebugListsTheFirstRecordOfANewFile) {
    s.setUp[door_files::SetUpLine::Debug] = "YES";
    findOrAddPlayer(s);
    EXPECT_TRUE(node.console.showedInOrder({
        "OPENING A NEW DATA FILE for SKYHOL",
        "WITH THE FOLLOWING INFO :",
        "JOHN SMITH / JOHN SMITH",
        "7 / 7",
        "01-19-1996 / 01-19-1996",
        "Bram / Bram",
        " + much more!",
    }));
    EXPECT_FALSE(node.console.showed("RECORD NUMBER # :  1"));
    EXPECT_EQ(node.console.find("WITH THE FOLLOWING INFO :")->cells[0].attr, attribute(11, 0));
    EXPECT_EQ(node.console.find("7 / 7")->cells[0].attr, attribute(15, 0));
}

TEST_F(PlayerFile, TheSaveWritesTheCallersIdentityAndTodayAtHisRecord) {
    PlayerRecord odd = knownCaller();
    odd.reserved2 = 258;
    odd.reserved5 = -7;
    write({knownCaller("ANN"), odd, knownCaller("CAT")});
    s.callerName = "john smith";
    findOrAddPlayer(s);
    s.dropFile[door_files::DropLine::Account] = "9";
    s.dropFile[door_files::DropLine::Handle] = "Merlin";
    savePlayerRecord(s);
    PlayerRecord saved = odd;
    saved.bbsName = fieldText("john smith", nameWidth);
    saved.account = "9  ";
    saved.lastPlayed = "01-19-1996";
    saved.handle = fieldText("Merlin", handleWidth);
    EXPECT_EQ(record(2), saved);
    EXPECT_EQ(record(1), knownCaller("ANN"));
    EXPECT_EQ(record(3), knownCaller("CAT"));
    EXPECT_EQ(file().size(), 3 * recordSize);
    EXPECT_TRUE(node.console.showed("PLAYER RECORD :  2"));
}

// The names of a player file's records, in order, and whether it holds
// whole records only.
std::vector<std::string> namesIn(const std::string& file) {
    std::vector<std::string> names;
    // Written as a sum, since file.size() - recordSize would wrap round for a file shorter than
    // one record.
    for (std::size_t at = 0; at + recordSize <= file.size(); at += recordSize) {
        names.emplace_back(trimRight(file.substr(at, nameWidth)));
    }
    if (file.size() % recordSize != 0) {
        // An extra entry makes the comparison of names fail, so a partial record at the end can't
        // go unnoticed.
        names.emplace_back("<a torn record>");
    }
    return names;
}

TEST(PlayerFileChangedDuringAVisit, TheRecordGoesBackWhereItHoldsTheCallerAndNeverPastTheEnd) {
    const std::string first = playerFile({knownCaller("ANN"), knownCaller("BOB"), knownCaller()});
    struct Case {
        const char* name;
        std::string during;  // the file as the visit leaves it; empty: deleted
        std::vector<std::string> after;
        std::int16_t number;
    };
    const Case cases[] = {
        {"unchanged", first, {"ANN", "BOB", "JOHN SMITH"}, 3},
        {"deleted", "", {"JOHN SMITH"}, 1},
        {"cut to one record", playerFile({knownCaller("ANN")}), {"ANN", "JOHN SMITH"}, 2},
        {"cut inside his record", first.substr(0, 2 * recordSize + 40), {"ANN", "BOB", "JOHN SMITH"}, 3},
        {"replaced, his record moved",
         playerFile({knownCaller(), knownCaller("ANN"), knownCaller("BOB")}),
         {"JOHN SMITH", "ANN", "BOB"},
         1},
        {"another caller at his number",
         playerFile({knownCaller("ANN"), knownCaller("BOB"), knownCaller("CAT")}),
         {"ANN", "BOB", "CAT", "JOHN SMITH"},
         4},
    };
    for (const Case& c : cases) {
        Node node;
        Session& s = node.session();
        s.callerName = "JOHN SMITH";
        s.dropFile[door_files::DropLine::Account] = "7";
        node.dir.write("SKYHOL.DAT", first);
        findOrAddPlayer(s);
        ASSERT_EQ(s.playerRecordNumber, 3);
        if (c.during.empty()) {
            std::filesystem::remove("SKYHOL.DAT");
        } else {
            node.dir.write("SKYHOL.DAT", c.during);
        }
        savePlayerRecord(s);
        const std::string file = node.dir.read("SKYHOL.DAT");
        EXPECT_EQ(namesIn(file), c.after) << c.name;
        EXPECT_EQ(s.playerRecordNumber, c.number) << c.name;
        const std::size_t at = (static_cast<std::size_t>(c.number) - 1) * recordSize;
        EXPECT_EQ(decode(std::string_view(file).substr(at, recordSize)).lastPlayed, "01-19-1996") << c.name;
        // Told when it had to move, the sysop's tool being the likely cause.
        EXPECT_EQ(node.visit.systemLog.lines().size(), c.number == 3 ? 0U : 1U) << c.name;
    }
}

// Asks, at each of the door's sleeps, whether anyone holds SKYHOL.DAT's lock.
class LockProbe : public testing::ScheduledEvents {
public:
    // The clock asks this at each sleep, which makes it a hook into the middle of a pause.
    // Returning nullopt announces no event, so the sleep itself is not changed.
    std::optional<std::int64_t> nextEventAfter(std::int64_t /*now*/) const override {
        const int fd = ::open("SKYHOL.DAT", O_RDWR | O_CLOEXEC);
        // Zeroed because open file description locks need l_pid to be 0; a zero start and length
        // also cover the whole file, however long it grows.
        struct flock probe {};
        // Asking for a write lock makes a read lock held elsewhere count as a conflict too.
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        // Open file description locks belong to the open file, not to the process, so the door's
        // own lock shows up here; plain F_GETLK would pass over locks of the same process. The
        // call replaces l_type with F_UNLCK when nothing stands in the way.
        if (fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &probe) == 0) {
            ++sleeps;
            locked += probe.l_type != F_UNLCK ? 1 : 0;
        }
        ::close(fd);
        return std::nullopt;
    }
    // Mutable because nextEventAfter is const and still has to count.
    mutable int sleeps = 0;
    mutable int locked = 0;
};

// A second a record is the sysop's to read, not every other node's to wait.
TEST_F(PlayerFile, DebugShowsTheSearchWithTheLockGivenBack) {
    for (const char* caller : {"JOHN SMITH", "NEW CALLER"}) {
        Node local;
        Session& t = local.session();
        t.callerName = caller;
        t.setUp[door_files::SetUpLine::Debug] = "YES";
        local.dir.write("SKYHOL.DAT", playerFile({knownCaller("ANN"), knownCaller("BOB"), knownCaller()}));
        const LockProbe probe;
        local.visit.clock.watch(probe);
        findOrAddPlayer(t);
        EXPECT_GE(probe.sleeps, 3) << caller;
        EXPECT_EQ(probe.locked, 0) << caller;
        EXPECT_TRUE(local.console.showedInOrder(
            {"Searching RECORD # : 3  for : " + std::string(caller), "JOHN SMITH", std::string(caller)}))
            << caller;
    }
}

// The limit is checked before anything is written: the add ends in a ProgramError and the file
// keeps its size.
TEST(PlayerFileLimits, AFullFileHasNoRoomForANewCaller) {
    TestSession t;
    t.s.callerName = "NEW CALLER";
    testing::NodeDirectory dir;
    std::string full;
    const auto one = encode(knownCaller());
    // The same record over and over is enough, as only the count matters and none of them bears
    // the new caller's name.
    for (int i = 0; i < mostRecords; ++i) {
        full.append(one.data(), one.size());
    }
    dir.write("SKYHOL.DAT", full);
    try {
        findOrAddPlayer(t.s);
        // Reached only if nothing was thrown; without it, a silent success would pass the test as
        // long as the size was unchanged.
        ADD_FAILURE() << "a new record was added to a full file";
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.code, 63);
    }
    EXPECT_EQ(dir.read("SKYHOL.DAT").size(), full.size());
}

}  // namespace
}  // namespace sky::players
