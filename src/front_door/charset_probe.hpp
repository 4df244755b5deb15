// Which charset the caller's terminal shows, asked before the door starts:
// at the line's start one glyph, U+2592 in UTF-8's three bytes, then a
// request for the cursor's place. A UTF-8 terminal shows one glyph and
// reports column 2, a CP437 one three and reports column 4. No answer, or
// any other, is CP437, the line's own. The glyph is then cleared, and what
// else the caller sent meanwhile dropped, so the door starts on a clean
// line.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "terminal/line_charset.hpp"

namespace sky::front_door {

inline constexpr std::string_view probeAsk = "\r\xe2\x96\x92\x1b[6n";
inline constexpr std::string_view probeClear = "\r\x1b[K";

// The column of the first whole cursor report (ESC [ row ; column R) among
// `bytes`.
std::optional<int> reportedColumn(std::string_view bytes);

// Asks on `out`, reads the answer from `in` for at most `patience`.
terminal::LineCharset probeCharset(int in, int out, std::chrono::milliseconds patience);

}  // namespace sky::front_door
