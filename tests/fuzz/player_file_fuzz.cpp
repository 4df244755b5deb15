// SKYHOL.DAT as other nodes, old versions or a damaged disk may leave it: any
// bytes, any length. Every whole record survives the search byte for byte, a
// new caller lands exactly at the next record boundary, and the record saved
// at exit is the caller's, where the search said it was.
#include <string>

#include "doubles/visit.hpp"
#include "fuzz_input.hpp"
#include "players/player_file.hpp"
#include "players/player_record.hpp"
#include "session/session.hpp"

namespace {

using sky::fuzz::endsOrReturns;
using sky::fuzz::FuzzInput;
using sky::fuzz::require;
using sky::players::recordSize;

// A short file keeps each run quick: the search shows lines for every record.
constexpr std::size_t longestFile = 40 * recordSize + recordSize - 1;

std::string recordAt(const std::string& file, std::size_t number) {
    return file.substr((number - 1) * recordSize, recordSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const bool knownCaller = input.flag();
    const int pickRecord = input.pick(0, 40);
    const bool debug = input.flag();
    const std::string newName = input.bytes(static_cast<std::size_t>(input.pick(0, 40)));
    const std::string file = input.bytes(longestFile);
    const std::size_t whole = file.size() / recordSize;

    for (std::size_t n = 1; n <= whole; ++n) {
        const std::string bytes = recordAt(file, n);
        const auto encoded = sky::players::encode(sky::players::decode(bytes));
        require(std::string(encoded.data(), encoded.size()) == bytes, "a record reads back to its own bytes");
    }

    const sky::testing::NodeDirectory dir;
    dir.write("SKYHOL.DAT", file);
    sky::testing::TestSession t;
    sky::Session& s = t.s;
    s.setUp[sky::door_files::SetUpLine::Debug] = debug ? "YES" : "NO";
    s.callerName = newName;
    if (knownCaller && whole > 0) {
        s.callerName = recordAt(file, 1 + static_cast<std::size_t>(pickRecord) % whole).substr(0, 30);
    }
    s.dropFile[sky::door_files::DropLine::Account] = "7";
    s.dropFile[sky::door_files::DropLine::Handle] = "Fuzz";
    if (!endsOrReturns([&] { sky::players::findOrAddPlayer(s); })) {
        return 0;
    }
    const std::string after = dir.read("SKYHOL.DAT");
    const auto number = static_cast<std::size_t>(s.playerRecordNumber);
    require(number >= 1 && number <= whole + 1, "the caller's record is one of the file's or the next");
    require(after.size() % recordSize == 0 || after.size() == file.size(), "the file keeps whole records");
    for (std::size_t n = 1; n <= whole; ++n) {
        require(recordAt(after, n) == recordAt(file, n), "the search leaves every whole record as it was");
    }
    if (number == whole + 1) {
        require(after.size() == (whole + 1) * recordSize,
                "a new caller is written at the next record boundary");
        require(s.playState == sky::PlayState::NewPlayer, "an added caller is a new player");
    }

    endsOrReturns([&] { sky::players::savePlayerRecord(s); });
    const std::string saved = dir.read("SKYHOL.DAT");
    require(saved.size() == after.size(), "saving the record does not grow the file");
    require(
        sky::players::decode(recordAt(saved, number)).bbsName == sky::players::fieldText(s.callerName, 30),
        "the saved record is the caller's");
    for (std::size_t n = 1; n <= whole; ++n) {
        require(n == number || recordAt(saved, n) == recordAt(file, n),
                "saving touches no other caller's record");
    }
    return 0;
}
