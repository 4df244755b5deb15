// skyhol-admin while a real door plays at its main menu: records that move
// wait for no node to play, a reset goes ahead, and the door's record goes
// back to its own number in the file the tool put in place.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>

#include "admin/commands.hpp"
#include "admin/record_reading.hpp"
#include "doubles/visit.hpp"
#include "end_to_end/door_process.hpp"
#include "platform/local_time.hpp"
#include "players/player_record.hpp"

namespace sky::admin {
namespace {

using testing::Configuration;
using testing::DoorProcess;
using testing::DropFile;
using testing::NodeDirectory;

// One encoded record with just a name and a date filled in; built with its length, so bytes of any
// value survive and results can be joined into a file.
std::string record(const std::string& name, const std::string& date) {
    players::PlayerRecord r;
    r.bbsName = players::fieldText(name, players::nameWidth);
    r.lastPlayed = players::fieldText(date, players::dateWidth);
    const auto bytes = players::encode(r);
    return {bytes.data(), bytes.size()};
}

std::string dateOf(const std::string& file, int number) {
    // Record numbers start at 1 and the date lies 33 bytes into its record: number 2 is read from
    // recordSize + 33.
    return file.substr(static_cast<std::size_t>(number - 1) * players::recordSize + 33, players::dateWidth);
}

TEST(AdminWhileANodePlays, RemoveAndPurgeAreRefusedNamingTheNodeAndResetGoesAhead) {
    NodeDirectory dir;
    DropFile drop;
    drop.lines[8] = "3";
    drop.lines[11] = "FOSSIL";
    dir.write("INFO.3", drop.text());
    dir.write("SKYHOL.DEF", Configuration{}.text());
    dir.write("INTRO1.ANS", "HELLO\r\n");
    // The door will write back record 2, so taking out OLD TIMER before it would move that record
    // to number 1 under a playing node.
    dir.write("SKYHOL.DAT", record("OLD TIMER", "01-01-2020") + record("JOHN SMITH", "01-01-2021") +
                                record("NEW FACE", "01-01-2022"));
    DoorProcess door(SKY_DOOR_PROGRAM, {"3"}, dir.path());
    ASSERT_TRUE(door.waitFor(" MORE "));
    door.type(" ");
    ASSERT_TRUE(door.waitFor("(I,J,V,S,R) "));

    // Read once, so that the tool's idea of today and the dates expected at the end agree.
    const terminal::WallTime now = platform::wallTimeAt(std::time(nullptr), 0);
    const Surroundings here{.today = terminal::dayNumber(now.year, now.month, now.day)};
    const std::string before = dir.read("SKYHOL.DAT");
    // Both commands would have work to do, as the three dates are years old, so the refusal comes
    // from the playing node alone.
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"purge", "--older-than", "30"}, {"remove", "OLD TIMER"}}) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runCommand(words, out, err, here), 1);
        EXPECT_EQ(err.str(),
                  "skyhol-admin: node 3 is playing, and a playing node writes its record back by number: "
                  "try again when it has no caller\n");
        EXPECT_EQ(dir.read("SKYHOL.DAT"), before);
        EXPECT_FALSE(dir.exists("SKYHOL.DAT.bak"));
    }

    std::ostringstream out;
    std::ostringstream err;
    // A reset changes a date and moves no record, so it may run during play; the name is found
    // whatever its case.
    ASSERT_EQ(runCommand({"reset", "new face"}, out, err, here), 0) << err.str();
    EXPECT_EQ(dir.read("SKYHOL.DAT.bak"), before);

    door.type("R");
    ASSERT_TRUE(door.waitFor("Y'ALL COME BACK SOON NOW!"));
    ASSERT_EQ(door.wait(), 0);
    const std::string after = dir.read("SKYHOL.DAT");
    // Both changes must be in the one file: today's date in record 2 from the door, yesterday's in
    // record 3 from the reset.
    ASSERT_EQ(after.size(), 3 * players::recordSize);
    EXPECT_EQ(dateOf(after, 1), "01-01-2020");
    EXPECT_EQ(after.substr(players::recordSize, 10), "JOHN SMITH");
    EXPECT_EQ(dateOf(after, 2), dateText(here.today));
    EXPECT_EQ(dateOf(after, 3), dateText(here.today - 1));

    // With the caller gone, records may move.
    std::ostringstream purged;
    // OLD TIMER goes; the other two were dated today and yesterday, which leaves two records.
    EXPECT_EQ(runCommand({"purge", "--older-than", "30"}, purged, err, here), 0) << err.str();
    EXPECT_EQ(dir.read("SKYHOL.DAT").size(), 2 * players::recordSize);
}

}  // namespace
}  // namespace sky::admin
