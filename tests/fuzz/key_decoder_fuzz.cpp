// Whatever the sysop's terminal sends: never more keys than bytes (a lone
// ESC at the end counts once), nothing left open once finished, and F1 is
// understood right after any garbage.
#include <vector>

#include "fuzz_input.hpp"
#include "platform/key_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sky::fuzz::FuzzInput input(data, size);
    sky::platform::KeyDecoder decoder(input.flag());
    const std::string bytes = input.rest();
    std::vector<sky::terminal::LocalKey> keys;
    for (const char byte : bytes) {
        decoder.feed(static_cast<std::uint8_t>(byte), keys);
    }
    decoder.finish(keys);
    sky::fuzz::require(keys.size() <= bytes.size(), "no more keys than bytes");
    sky::fuzz::require(!decoder.pending(), "nothing is left open once finished");
    keys.clear();
    for (const char byte : std::string_view("\x1b[11~a")) {
        decoder.feed(static_cast<std::uint8_t>(byte), keys);
    }
    const std::vector<sky::terminal::LocalKey> expected{{sky::terminal::KeyKind::F1, 0},
                                                        {sky::terminal::KeyKind::Byte, 'a'}};
    sky::fuzz::require(keys == expected, "F1 is understood after any garbage");
    return 0;
}
