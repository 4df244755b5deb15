#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/endings.hpp"
#include "door_files/drop_file_lines.hpp"
#include "door_files/player_file_layout.hpp"
#include "door_files/set_up_file.hpp"

namespace sky::door_files {
namespace {

class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "door_files.XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~ScratchDirectory() { std::filesystem::remove_all(path_); }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string at(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& contents) const {
        std::ofstream(at(name), std::ios::binary) << contents;
    }
    std::string read(const std::string& name) const {
        std::ostringstream contents;
        contents << std::ifstream(at(name), std::ios::binary).rdbuf();
        return contents.str();
    }

private:
    std::string path_;
};

int errorReading(const std::string& path) {
    try {
        (void)readDropFile(path);
    } catch (const ProgramError& error) {
        return error.code;
    }
    return 0;
}

// What a front door does: the host's template, the caller's lines put in,
// written with the door's own writer and read back by the door.
TEST(DropFileLines, ATemplateWrittenBackReadsAsTheDoorReadsIt) {
    const ScratchDirectory dir;
    dir.write(
        "INFO.guest",
        "0\r\n3\r\nNO RIP\r\nFAIRY NO\r\n  30\r\nGuest\r\nGUEST\r\nCALLER\r\n  0\r\n 38400\r\n 38400\r\n"
        "\r\nONLINE\r\nNORMAL\r\n");
    DropFile file = readDropFile(dir.at("INFO.guest"));
    file[DropLine::Handle] = "Bram";
    file[DropLine::ComPort] = " 1";
    file[DropLine::Fossil] = "FOSSIL";
    writeDropFile(dir.at(Text(dropFileName(7))), file);

    EXPECT_EQ(dir.read("INFO.7"),
              "0\r\n3\r\nNO RIP\r\nFAIRY NO\r\n30\r\nBram\r\nGUEST\r\nCALLER\r\n1\r\n38400\r\n38400\r\n"
              "FOSSIL\r\nONLINE\r\nNORMAL\r\n");
    const DropFile back = readDropFile(dir.at("INFO.7"));
    EXPECT_EQ(portNumber(back[DropLine::ComPort]), 1);
    EXPECT_TRUE(fossilAsked(back[DropLine::Fossil]));
    EXPECT_EQ(back[DropLine::GameMode], "NORMAL");
}

TEST(DropFileLines, AMissingOrShortFileFailsAsTheDoorFailsButALookAheadNeedsOnlyItsLines) {
    const ScratchDirectory dir;
    EXPECT_EQ(errorReading(dir.at("INFO.1")), 53);
    dir.write("INFO.1",
              "7\r\n3\r\nNO RIP\r\nFAIRY NO\r\n30\r\nBram\r\nJOHN\r\nSMITH\r\n2\r\n38400\r\n38400\r\n\r\n");
    EXPECT_EQ(errorReading(dir.at("INFO.1")), 62);
    const DropFile ahead = readDropFile(dir.at("INFO.1"), DropLine::Fossil);
    EXPECT_EQ(portNumber(ahead[DropLine::ComPort]), 2);
    EXPECT_FALSE(fossilAsked(ahead[DropLine::Fossil]));
}

TEST(DropFileLines, PortAndFossilLinesReadAsTheDoorReadsThem) {
    const struct {
        const char* port;
        std::int16_t number;
        const char* fossil;
        bool asked;
    } cases[] = {
        {"0", 0, "FOSSIL", true},    {" 2 ", 2, "  FOSSIL ", true}, {"x", 0, "fossil", false},
        {"99999", 32767, "", false}, {"-3", -3, "FOSSILS", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(portNumber(c.port), c.number) << c.port;
        EXPECT_EQ(fossilAsked(c.fossil), c.asked) << c.fossil;
    }
}

TEST(PlayerFileLayout, OnlyWholeRecordsAreNumberedUpToWhatSixteenBitsCount) {
    constexpr auto size = static_cast<std::int64_t>(playerRecordSize);
    EXPECT_EQ(numberedRecords(0), 0);
    EXPECT_EQ(numberedRecords(size - 1), 0);
    EXPECT_EQ(numberedRecords(3 * size + 40), 3);
    EXPECT_EQ(numberedRecords(40000 * size), mostPlayerRecords);
    EXPECT_EQ(recordOffset(mostPlayerRecords), (mostPlayerRecords - 1) * size);
}

TEST(PlayerFileLayout, BlocksGiveEachRecordInOrderOrNotAndBlanksWhereTheFileWasCut) {
    // Record n is filled with the letter 'A' + n % 26, past one block.
    const auto letter = [](int n) { return static_cast<char>('A' + n % 26); };
    const int count = static_cast<int>(PlayerRecordBlocks::blockRecords) * 2 + 5;
    std::string file;
    for (int n = 1; n <= count; ++n) {
        file.append(playerRecordSize, letter(n));
    }
    file.resize(file.size() - 10);  // the last record cut short
    int reads = 0;
    PlayerRecordBlocks blocks(
        [&](std::int64_t offset, char* buffer, std::size_t size) {
            ++reads;
            const auto at = static_cast<std::size_t>(offset);
            const std::size_t got = at < file.size() ? std::min(size, file.size() - at) : 0;
            std::memcpy(buffer, file.data() + at, got);
            return got;
        },
        static_cast<std::int16_t>(count));
    for (int n = 1; n < count; ++n) {
        ASSERT_EQ(blocks.record(static_cast<std::int16_t>(n)), std::string(playerRecordSize, letter(n))) << n;
    }
    EXPECT_EQ(reads, 3);
    const std::string_view last = blocks.record(static_cast<std::int16_t>(count));
    EXPECT_EQ(last, std::string(playerRecordSize - 10, letter(count)) + std::string(10, ' '));
    EXPECT_EQ(blocks.record(2), std::string(playerRecordSize, 'C'));
}

TEST(SetUpFile, ClampsTheEncounterLimit) {
    struct Case {
        const char* text;
        std::int16_t limit;
    };
    const Case cases[] = {{"3", 5},  {"5", 5}, {"6", 6},     {"50", 50}, {"51", 50}, {"abc", 5},
                          {"-7", 5}, {"", 5},  {" 12 ", 12}, {"6.5", 6}, {"7.5", 8}, {"99999999", 50}};
    for (const Case& c : cases) {
        door_files::SetUp setUp;  // named in full: the test has a SetUp of its own
        setUp[SetUpLine::EncounterLimit] = c.text;
        EXPECT_EQ(setUp.encounterLimit(), c.limit) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace sky::door_files
