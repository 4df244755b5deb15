#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "doubles/utf8_cases.hpp"

namespace sky {
namespace {

std::vector<char32_t> readBytes(std::string_view bytes) {
    Utf8Reader reader;
    std::vector<char32_t> codes;
    for (const char c : bytes) {
        if (const auto code = reader.take(static_cast<std::uint8_t>(c))) {
            codes.push_back(*code);
        }
    }
    return codes;
}

TEST(Utf8Reader, TakesOnlyStrictUtf8AndIsReadyForTheNextByteAfterAnything) {
    for (const auto& c : testing::utf8Cases) {
        const std::vector<char32_t> expected =
            c.code ? std::vector<char32_t>{*c.code, U'q'} : std::vector<char32_t>{U'q'};
        EXPECT_EQ(readBytes(c.bytes + "q"), expected) << c.name;

        std::string_view text = c.bytes;
        EXPECT_EQ(takeCodePoint(text), c.code) << c.name;
        EXPECT_EQ(text, c.code ? "" : c.bytes) << c.name;
    }
}

TEST(Utf8Reader, AByteThatCutsASequenceShortIsReadAfresh) {
    EXPECT_EQ(readBytes("\xE2\x96q\xC3\xC3\xA9"), (std::vector<char32_t>{U'q', U'\u00E9'}));
    std::string_view text = "\xE2\x96q";
    EXPECT_EQ(takeCodePoint(text), std::nullopt);
    EXPECT_EQ(text, "\xE2\x96q");
}

}  // namespace
}  // namespace sky
