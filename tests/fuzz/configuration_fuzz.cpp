// SKYHOL.DEF as a sysop's editor may leave it: any bytes. Reading it only
// reads: whatever it holds, the node directory keeps just the file itself.
#include <filesystem>
#include <string>

#include "doubles/visit.hpp"
#include "frame/configuration.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const sky::testing::NodeDirectory dir;
    dir.write("SKYHOL.DEF", std::string(reinterpret_cast<const char*>(data), size));
    sky::testing::TestSession t;
    t.s.nodeNumber = 1;
    sky::fuzz::endsOrReturns([&] { sky::frame::readConfiguration(t.s); });
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    sky::fuzz::require(entries == 1, "reading the set-up writes no file");
    return 0;
}
