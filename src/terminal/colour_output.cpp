/*
 * Shows text twice, as bytes for the caller's line and as changes to the local screen model, so a
 * change to one side usually needs its match on the other. Coded text goes out character by
 * character with events serviced before each send, while plain text is joined into one block and
 * serviced once. Servicing may throw an ending, so code after it may not run. The local-only
 * functions neither service events nor touch the line.
 */
#include "terminal/colour_output.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "base/numbers.hpp"
#include "terminal/events.hpp"
#include "terminal/terminal.hpp"

namespace sky::terminal {

namespace {

constexpr std::string_view esc = "\x1b";
constexpr std::string_view crLf = "\r\n";
constexpr char backtick = '`';
constexpr int brightWhite = 15;

// localWrite of one byte, the commonest text of all.
void showByte(Terminal& t, char c) {
    // Where char is signed, a glyph byte such as 0xB0 would be negative and be mistaken for a
    // control byte without this cast.
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= ' ') {
        t.screen.put(byte);
    } else {
        localWrite(t, std::string_view(&c, 1));
    }
}

void sendAndShow(Terminal& t, char c) {
    // If this throws, the byte is neither sent nor shown.
    service(t);
    t.kit.sendServicedByte(c);
    showByte(t, c);
}

// The bytes of one printColour for the line, joined on the stack when they
// fit, as nearly all do, else on the heap.
class Joined {
public:
    Joined& append(std::string_view part) {
        if (!spilled_ && size_ + part.size() <= room_.size()) {
            std::copy(part.begin(), part.end(), room_.begin() + static_cast<std::ptrdiff_t>(size_));
            size_ += part.size();
            return *this;
        }
        // What the array holds moves over first, keeping the order: 250 bytes plus a part of 10
        // become 260 on the heap, and later parts follow there.
        if (!spilled_) {
            spill_.assign(room_.data(), size_);
            spilled_ = true;
        }
        spill_.append(part);
        return *this;
    }
    // The view points into this object, so it holds only until the next append or the object's
    // end.
    std::string_view text() const {
        return spilled_ ? std::string_view(spill_) : std::string_view(room_.data(), size_);
    }

private:
    std::array<char, 256> room_{};
    std::size_t size_ = 0;
    bool spilled_ = false;
    std::string spill_;
};

}  // namespace

std::optional<ColourCode> colourForCode(char code) {
    for (const ColourCode& entry : colourTable) {
        if (entry.code == code) {
            return entry;
        }
    }
    return std::nullopt;
}

ColourCode colourForNumber(int colour) {
    const int wanted = (colour >= 1 && colour <= 14) ? colour : brightWhite;
    for (const ColourCode& entry : colourTable) {
        if (entry.colour == wanted) {
            return entry;
        }
    }
    // The table has every colour from 1 to 15, so the loop finds its entry; this last entry is
    // bright white too.
    return colourTable.back();
}

void printText(Terminal& t, const ScreenText& shown) {
    if (shown.kind == ScreenText::Kind::Coded) {
        printCoded(t, shown.text, shown.lineEnd);
    } else {
        printColour(t, {.text = shown.text, .colour = shown.colour, .lineEnd = shown.lineEnd});
    }
}

void printTexts(Terminal& t, std::span<const ScreenText> texts) {
    for (const ScreenText& shown : texts) {
        printText(t, shown);
    }
}

void localWrite(Terminal& t, std::string_view text) {
    // The bells sound before the text reaches the screen, one for each BEL.
    for (const char c : text) {
        if (c == '\a') {
            localBell(t);
        }
    }
    t.screen.write(text);
}

void localText(Terminal& t, std::string_view text, int colour) {
    if (colour >= 0) {
        t.screen.setColour(colour, 0);
    }
    localWrite(t, text);
    showLocal(t);
}

void localLine(Terminal& t, std::string_view text, int colour) {
    localText(t, text, colour);
    t.screen.newLine();
    showLocal(t);
}

void printCoded(Terminal& t, std::string_view text, bool lineEnd) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (text[i] != backtick) {
            sendAndShow(t, text[i]);
            ++i;
            continue;
        }
        // With "`2Hi" the green sequence is sent, H is shown here and i by the next pass. An
        // unknown code is dropped with its backtick and leaves the colour alone, and a backtick
        // ending the text shows nothing.
        if (i + 1 < n) {
            if (const auto code = colourForCode(text[i + 1])) {
                service(t);
                t.kit.sendText(std::string(esc).append(code->sequence));
                t.screen.setColour(code->colour, 0);
            }
        }
        // The character after a code is shown as it is, even a backtick.
        if (i + 2 < n) {
            sendAndShow(t, text[i + 2]);
        }
        i += 3;
    }
    if (lineEnd) {
        service(t);
        t.kit.sendText(crLf);
        t.screen.newLine();
    }
    t.screen.setColour(brightWhite, 0);
    showLocal(t);
}

void printColour(Terminal& t, const ColourText& shown) {
    const ColourCode picked = colourForNumber(shown.colour);
    t.screen.setColour(picked.colour, 0);
    Joined out;
    // Both must be positive to move the cursor; row 5, column 10 sends ESC[5;10H and moves the
    // local cursor to match.
    if (shown.row > 0 && shown.column > 0) {
        out.append(esc)
            .append("[")
            .append(digits(shown.row))
            .append(";")
            .append(digits(shown.column))
            .append("H");
        t.screen.locate(shown.row, shown.column);
    }
    out.append(esc).append(picked.sequence).append(shown.text);
    if (shown.lineEnd) {
        out.append(crLf);
    }
    service(t);
    t.kit.sendText(out.text());
    // Only the bare text goes here, as colour and position were already set on the screen
    // directly.
    localWrite(t, shown.text);
    if (shown.lineEnd) {
        t.screen.newLine();
    }
    showLocal(t);
}

}  // namespace sky::terminal
