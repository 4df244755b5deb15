#include "terminal/colour_output.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "frame/numbers.hpp"
#include "frame/session.hpp"
#include "terminal/events.hpp"

namespace sky::terminal {

namespace {

constexpr std::string_view esc = "\x1b";
constexpr std::string_view crLf = "\r\n";
constexpr char backtick = '`';
constexpr int brightWhite = 15;

// localWrite of one byte, the commonest text of all.
void showByte(Session& s, char c) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= ' ') {
        s.screen.put(byte);
    } else {
        localWrite(s, std::string_view(&c, 1));
    }
}

void sendAndShow(Session& s, char c) {
    service(s);
    s.kit.sendText(std::string_view(&c, 1));
    showByte(s, c);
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
        if (!spilled_) {
            spill_.assign(room_.data(), size_);
            spilled_ = true;
        }
        spill_.append(part);
        return *this;
    }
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
    return colourTable.back();
}

void printText(Session& s, const ScreenText& shown) {
    if (shown.kind == ScreenText::Kind::Coded) {
        printCoded(s, shown.text, shown.lineEnd);
    } else {
        printColour(s, {.text = shown.text, .colour = shown.colour, .lineEnd = shown.lineEnd});
    }
}

void printTexts(Session& s, std::span<const ScreenText> texts) {
    for (const ScreenText& shown : texts) {
        printText(s, shown);
    }
}

void localWrite(Session& s, std::string_view text) {
    for (const char c : text) {
        if (c == '\a') {
            localBell(s);
        }
    }
    s.screen.write(text);
}

void localText(Session& s, std::string_view text, int colour) {
    if (colour >= 0) {
        s.screen.setColour(colour, 0);
    }
    localWrite(s, text);
    showLocal(s);
}

void localLine(Session& s, std::string_view text, int colour) {
    localText(s, text, colour);
    s.screen.newLine();
    showLocal(s);
}

void printCoded(Session& s, std::string_view text, bool lineEnd) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (text[i] != backtick) {
            sendAndShow(s, text[i]);
            ++i;
            continue;
        }
        if (i + 1 < n) {
            if (const auto code = colourForCode(text[i + 1])) {
                service(s);
                s.kit.sendText(std::string(esc).append(code->sequence));
                s.screen.setColour(code->colour, 0);
            }
        }
        // The character after a code is shown as it is, even a backtick.
        if (i + 2 < n) {
            sendAndShow(s, text[i + 2]);
        }
        i += 3;
    }
    if (lineEnd) {
        service(s);
        s.kit.sendText(crLf);
        s.screen.newLine();
    }
    s.screen.setColour(brightWhite, 0);
    showLocal(s);
}

void printColour(Session& s, const ColourText& shown) {
    const ColourCode picked = colourForNumber(shown.colour);
    s.screen.setColour(picked.colour, 0);
    Joined out;
    if (shown.row > 0 && shown.column > 0) {
        out.append(esc)
            .append("[")
            .append(digits(shown.row))
            .append(";")
            .append(digits(shown.column))
            .append("H");
        s.screen.locate(shown.row, shown.column);
    }
    out.append(esc).append(picked.sequence).append(shown.text);
    if (shown.lineEnd) {
        out.append(crLf);
    }
    service(s);
    s.kit.sendText(out.text());
    localWrite(s, shown.text);
    if (shown.lineEnd) {
        s.screen.newLine();
    }
    showLocal(s);
}

}  // namespace sky::terminal
