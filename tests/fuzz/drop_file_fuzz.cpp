// INFO.<node> as the host may leave it: any bytes, read with and without the
// debug listing, then written back by the orderly exit. What comes back must
// be the fourteen lines that were read, each whole, so a bad drop file can
// never make the host read a different caller.
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/texts.hpp"
#include "doubles/visit.hpp"
#include "frame/drop_file.hpp"
#include "frame/orderly_exit.hpp"
#include "fuzz_input.hpp"
#include "players/mail.hpp"

namespace {

using sky::fuzz::endsOrReturns;
using sky::fuzz::require;

std::vector<std::string> readLines(const char* name) {
    std::vector<std::string> lines;
    sky::TextReader reader(name);
    for (std::string line; lines.size() < 15 && reader.readLine(line);) {
        lines.push_back(line);
    }
    return lines;
}

void readAndWriteBack(const std::string& dropFile, bool debug) {
    const sky::testing::NodeDirectory dir;
    dir.write("SKYHOL.DEF", sky::testing::Configuration{}.text());
    dir.write("INFO.1", dropFile);
    sky::testing::TestSession t;
    sky::Session& s = t.s;
    s.nodeNumber = 1;
    s.setUp[sky::door_files::SetUpLine::Debug] = debug ? "YES" : "NO";
    const std::vector<std::string> read = readLines("INFO.1");
    if (!endsOrReturns([&] { sky::frame::readDropFile(s); })) {
        require(read.size() < 14 || !endsOrReturns([&] { (void)sky::players::mailFileName(s); }),
                "a drop file of fourteen lines is read, unless its account can name no mail file");
        return;
    }
    require(read.size() >= 14, "a short drop file is refused");
    endsOrReturns([&] { sky::frame::returnToHost(s); });

    const std::vector<std::string> written = readLines("INFO.1");
    require(written.size() == 14, "the drop file is written back as fourteen lines");
    std::string expected;
    for (std::size_t i = 0; i < written.size(); ++i) {
        require(written[i] == read[i] || written[i] == sky::trimLeft(read[i]),
                "each line written back is the line read, at most without its leading blanks");
        expected += written[i] + "\r\n";
    }
    require(dir.read("INFO.1") == expected, "every line written back ends in CR LF, nothing else");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dropFile(reinterpret_cast<const char*>(data), size);
    readAndWriteBack(dropFile, false);
    readAndWriteBack(dropFile, true);
    return 0;
}
