// The input reader over anything the caller and the sysop type, in every
// release's rules and on a CP437 or a UTF-8 line: it ends (an answer, the idle or time limit, a hang-up or
// the sysop), and an answer keeps to its limits.
#include <algorithm>
#include <array>

#include "caller_script.hpp"
#include "doubles/visit.hpp"
#include "fuzz_input.hpp"
#include "terminal/input.hpp"

namespace {

using sky::fuzz::require;

const sky::Release& pickRelease(sky::fuzz::FuzzInput& input) {
    return *sky::testing::everyRelease().at(static_cast<std::size_t>(input.pick(0, 2)));
}

sky::terminal::Prompt pickPrompt(sky::fuzz::FuzzInput& input) {
    return {.maxKeys = static_cast<std::int16_t>(input.pick(-1, 40)),
            .idleMinutes = static_cast<std::int16_t>(input.pick(-1, 5)),
            .lineEnd = input.flag(),
            .text = "Prompt: ",
            .echo = input.flag()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sky::fuzz::FuzzInput input(data, size);
    const sky::testing::NodeDirectory dir;  // whatever the door may write stays in here
    sky::testing::TestSession t(pickRelease(input));
    const std::array prompts{pickPrompt(input), pickPrompt(input)};
    // One byte for the line: whether the carrier drops, and whether the
    // caller's terminal speaks UTF-8.
    const std::uint8_t line = input.byte();
    if ((line & 1U) != 0) {
        t.line.dropCarrierAt(input.byte() * 1000);
    }
    if ((line & 2U) != 0) {
        t.s.kit.setCharset(sky::terminal::LineCharset::Utf8);
    }
    sky::fuzz::scriptCaller(input, t.line, t.console, 0, 250);
    for (const sky::terminal::Prompt& prompt : prompts) {
        if (!sky::fuzz::endsOrReturns([&] { sky::terminal::readInput(t.s, prompt); })) {
            break;
        }
        const std::string& answer = t.s.inputText;
        require(prompt.maxKeys <= 0 || answer.size() <= static_cast<std::size_t>(prompt.maxKeys),
                "an answer has no more keys than asked for");
        require(answer.size() <= 32767, "an answer is bounded");
        require(!t.s.release.input.enterEndsInput || answer.find('\r') == std::string::npos,
                "where ENTER ends an input it is not part of the answer");
    }
    return 0;
}
