#include "terminal/colour_output.hpp"

#include "frame/numbers.hpp"
#include "frame/session.hpp"
#include "terminal/events.hpp"

namespace sky::terminal {

namespace {

constexpr std::string_view esc = "\x1b";
constexpr std::string_view crLf = "\r\n";
constexpr char backtick = '`';
constexpr int brightWhite = 15;

void sendAndShow(Session& s, char c) {
    service(s);
    const std::string_view byte(&c, 1);
    s.kit.sendText(byte);
    localWrite(s, byte);
}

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

void printColoured(Session& s, std::span<const ColouredText> texts) {
    for (const ColouredText& line : texts) {
        printColour(s, line.text, line.lineEnd, line.colour, 0, 0);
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

void printCoded(Session& s, std::string_view text, std::int16_t lineEnd) {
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
    if (lineEnd == 1) {
        service(s);
        s.kit.sendText(crLf);
        s.screen.newLine();
    }
    s.screen.setColour(brightWhite, 0);
    showLocal(s);
}

void printColour(Session& s, std::string_view text, std::int16_t lineEnd, std::int16_t colour,
                 std::int16_t row, std::int16_t column) {
    const ColourCode picked = colourForNumber(colour);
    s.screen.setColour(picked.colour, 0);
    std::string out;
    if (row > 0 && column > 0) {
        out.append(esc).append("[").append(digits(row)).append(";").append(digits(column)).append("H");
        s.screen.locate(row, column);
    }
    out.append(esc).append(picked.sequence).append(text);
    if (lineEnd != 0) {
        out.append(crLf);
    }
    service(s);
    s.kit.sendText(out);
    localWrite(s, text);
    if (lineEnd != 0) {
        s.screen.newLine();
    }
    showLocal(s);
}

}  // namespace sky::terminal
