/*
 * Turns output bytes into printable text and holds that text against a stored file. matchesGolden
 * escapes the bytes and builds the path; matchesGoldenFile then either writes the text, when the
 * environment asks for it, or reads the file back and compares the whole of it.
 */
#include "doubles/golden.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sky::testing {

std::string readableBytes(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a byte from 0x80 up would be negative and byte >> 4 would index
        // before the start of the table.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Only the pair counts as a line end: a CR or LF on its own falls through to the hex form,
        // so a stray one stays visible.
        if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += "\\r\\n\n";
            ++i;
        } else if (byte == 0x1B) {
            out += "\\e";
        } else if (byte == '\\') {
            // Doubled, so that a backslash in the output can't be taken for the start of an
            // escape.
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

::testing::AssertionResult matchesGolden(const std::string& name, std::string_view bytes) {
    return matchesGoldenFile(std::string(SKY_GOLDEN_DIR) + "/" + name + ".txt", readableBytes(bytes));
}

::testing::AssertionResult matchesGoldenFile(const std::string& path, const std::string& text) {
    if (const char* update = std::getenv("SKY_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return ::testing::AssertionFailure() << path << " is missing; run scripts/golden.sh to write it";
    }
    std::ostringstream stored;
    stored << in.rdbuf();
    if (stored.str() == text) {
        return ::testing::AssertionSuccess();
    }
    // Point at the first line that differs; git diff shows the rest.
    std::istringstream want(stored.str());
    std::istringstream got(text);
    std::string wantLine;
    std::string gotLine;
    int number = 1;
    // Stops at the first unequal pair or when either text runs out; with two equal lines and a
    // different third, number is 3.
    while (std::getline(want, wantLine) && std::getline(got, gotLine) && wantLine == gotLine) {
        ++number;
    }
    return ::testing::AssertionFailure()
           << path << " differs from line " << number << ":\n  stored: " << wantLine
           << "\n  now:    " << gotLine << "\n(scripts/golden.sh rewrites the file; review it with git diff)";
}

}  // namespace sky::testing
