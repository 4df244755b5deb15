// Renders sysop-drawn ANSI screen files onto the node's local screen the way
// the DOS console driver would: whole 25-row screen, its own colour state,
// sharing the screen's cursor with the door's text output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "terminal/screen.hpp"

namespace sky::terminal {

class AnsiConsole {
public:
    explicit AnsiConsole(Screen& screen);

    // Bytes of a screen file in any chunking; a sequence may span calls.
    void write(std::string_view bytes);

    int bellsRung() const { return bells_; }

private:
    enum class State : std::uint8_t { ground, escape, csi };

    // Sequences longer than this are nonsense; the rest of one is skipped.
    static constexpr std::size_t maxParameters = 16;
    // Far beyond any screen coordinate, small enough that no sum overflows.
    static constexpr int maxParameterValue = 9999;

    void ground(std::uint8_t byte);
    void escape(std::uint8_t byte);
    void csi(std::uint8_t byte);
    void startSequence();
    void dispatch(std::uint8_t final);

    int parameter(std::size_t index, int fallback) const;
    void selectGraphicRendition();
    void eraseDisplay(int mode);
    void eraseLine(int mode);

    void draw(std::uint8_t glyph);
    void lineFeed();
    void moveTo(int row, int column);
    void blank(int row, int fromColumn, int toColumn);
    std::uint8_t currentAttribute() const;

    Screen& screen_;
    int bells_ = 0;

    State state_ = State::ground;
    std::array<int, maxParameters> parameters_{};
    std::size_t parameterCount_ = 0;
    std::uint8_t marker_ = 0;  // '?', '=', '<' or '>' straight after the '['
    bool intermediate_ = false;
    bool malformed_ = false;

    // Glyph at column 80 leaves the wrap for the next glyph, so a full-width
    // line followed by CR LF does not leave an empty row behind it.
    bool wrapPending_ = false;
    int wrapRow_ = 1;

    int savedRow_ = 1;
    int savedColumn_ = 1;

    int foreground_ = 7;  // PC colour numbers, 0..7
    int background_ = 0;
    bool bold_ = false;
    bool blink_ = false;
    bool reverse_ = false;
    bool concealed_ = false;
};

}  // namespace sky::terminal
