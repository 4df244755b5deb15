// Made at build time for the page: the PC's glyphs as a web font from a
// console font, and the page's table of the PC character set, both from the
// one table of the door's terminal layer.
//   skyhol_web_assets CONSOLE-FONT OUTPUT-DIR
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "terminal/cp437.hpp"
#include "web/psf_font.hpp"
#include "web/web_font.hpp"

namespace {

std::string decodeTable() {
    std::ostringstream out;
    out << "// Made by the build from the door's own table: the PC's glyph for each byte.\n"
           "\"use strict\";\n"
           "window.skyCp437 = [";
    for (unsigned byte = 0; byte < 256; ++byte) {
        out << (byte % 8 == 0 ? "\n  " : " ") << "0x" << std::hex
            << static_cast<std::uint32_t>(sky::terminal::cp437ToUnicode(static_cast<std::uint8_t>(byte)))
            << ",";
    }
    out << "\n];\n";
    return out.str();
}

bool write(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cout << "usage: skyhol_web_assets CONSOLE-FONT OUTPUT-DIR\n";
        return 64;
    }
    try {
        const std::string dir = argv[2];
        const auto font = sky::web::PsfFont::load(argv[1]);
        if (!write(dir + "/skyhollow-pc.ttf", sky::web::pcWebFont(font, "SKY HOLLOW PC")) ||
            !write(dir + "/cp437.js", decodeTable())) {
            std::cout << "skyhol_web_assets: cannot write to " << dir << "\n";
            return 73;
        }
    } catch (const std::exception& failure) {
        std::cout << "skyhol_web_assets: " << failure.what() << "\n";
        return 65;
    }
    return 0;
}
