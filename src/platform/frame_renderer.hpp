// The escape text that makes an ANSI terminal show the node's screen model.
// It is built from the cells alone, so whatever the caller typed can never
// reach the sysop's terminal as a control sequence.
#pragma once

#include <string>

#include "platform/charset.hpp"
#include "terminal/screen.hpp"

namespace sky::platform {

// The sysop's terminal's size. A shorter one shows the model's bottom rows,
// so the status lines stay on its last two; a larger one shows the model in
// its top left corner; a narrower one loses the right-hand columns.
struct Viewport {
    int rows = terminal::screenRows;
    int columns = terminal::screenColumns;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// The whole screen, for a terminal in an unknown state.
std::string drawFrame(const terminal::Screen& screen, Charset charset, Viewport view = {});

// Only what differs from `drawn`, the frame the terminal shows now, a
// scrolled window as a scroll; empty when nothing differs.
std::string drawChanges(const terminal::Screen& drawn, const terminal::Screen& screen, Charset charset,
                        Viewport view = {});

// Hands the terminal back: plain colours, cursor shown, on a fresh line
// below the drawn rows.
std::string leaveFrame(Viewport view = {});

}  // namespace sky::platform
