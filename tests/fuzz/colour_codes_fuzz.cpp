// Texts with backtick colour codes, and plain texts in a colour at a cursor
// position, as the door shows them to the caller and on the local screen:
// any bytes, any colour number, any position.
#include <string>

#include "doubles/visit.hpp"
#include "fuzz_input.hpp"
#include "terminal/colour_output.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sky::fuzz::FuzzInput input(data, size);
    const sky::testing::NodeDirectory dir;  // whatever the door may write stays in here
    sky::testing::TestSession t;
    const bool lineEnd = input.flag();
    const auto colour = static_cast<std::int16_t>(input.pick(-2, 20));
    const auto row = static_cast<std::int16_t>(input.pick(-1, 30));
    const auto column = static_cast<std::int16_t>(input.pick(-1, 90));
    const std::string text = input.rest();
    const bool shown = sky::fuzz::endsOrReturns([&] {
        sky::terminal::printCoded(t.s, text, lineEnd);
        sky::terminal::printColour(
            t.s, {.text = text, .colour = colour, .lineEnd = lineEnd, .row = row, .column = column});
    });
    sky::fuzz::require(shown && t.line.sent().find(text) != std::string::npos,
                       "a plain text reaches the caller byte for byte");
    return 0;
}
