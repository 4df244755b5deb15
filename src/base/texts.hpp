// The door's texts: CP437 byte strings, with the narrow rules of its
// helpers: upper case touches only a to z, and trimming removes blanks
// (0x20) only.
#pragma once

#include <string>
#include <string_view>

namespace sky {

using Text = std::string;

inline std::string upperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

inline std::string_view trimLeft(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

inline std::string_view trimRight(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

inline std::string_view trim(std::string_view text) {
    return trimRight(trimLeft(text));
}

// A text as the sysop may read it on his terminal: control bytes in caret
// form (ESC as ^[, DEL as ^?), so that a name from the drop file or the
// configuration cannot drive the terminal or forge a line; CP437's other
// bytes stay.
Text visibleText(std::string_view text);

// A text as the system log may hold it, plain ASCII: control bytes and
// bytes past ASCII in cat -v's notation (^[ for ESC, M-a for 0xE1), so a
// name from a file can neither forge a line nor break one.
Text plainAscii(std::string_view text);

}  // namespace sky
