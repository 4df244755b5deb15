// The escape text that makes an ANSI terminal show the node's screen model.
// It is built from the cells alone, so whatever the caller typed can never
// reach the sysop's terminal as a control sequence.
#pragma once

#include <string>

#include "platform/charset.hpp"
#include "terminal/screen.hpp"

namespace sky::platform {

// The whole screen, for a terminal in an unknown state.
std::string drawFrame(const terminal::Screen& screen, Charset charset);

// Only what differs from `drawn`, the frame the terminal shows now; empty
// when nothing does.
std::string drawChanges(const terminal::Screen& drawn, const terminal::Screen& screen, Charset charset);

// Hands the terminal back: plain colours, cursor shown, on a fresh line
// below the drawn rows.
std::string leaveFrame();

// One cell's glyph as the terminal is to receive it.
void appendGlyph(std::string& out, std::uint8_t glyph, Charset charset);

}  // namespace sky::platform
