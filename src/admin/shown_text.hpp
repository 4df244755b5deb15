// The door's CP437 texts as the sysop's tool prints them: in the locale's
// character set on its terminal or in a pipe, and in UTF-8 inside JSON. No
// byte of a player's name can reach the terminal as a control.
#pragma once

#include <string>
#include <string_view>

#include "platform/charset.hpp"

namespace sky::admin {

// Each byte its PC glyph: UTF-8 in a UTF-8 locale, else the closest ASCII
// ('?' for what only the line-drawing set has).
std::string shownText(std::string_view cp437, platform::Charset charset);

// A JSON string, quotes included, of the text converted to UTF-8.
std::string jsonString(std::string_view cp437);

}  // namespace sky::admin
