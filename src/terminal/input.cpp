#include "terminal/input.hpp"

#include <array>
#include <cmath>

#include "frame/numbers.hpp"
#include "frame/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/endings.hpp"
#include "terminal/events.hpp"
#include "terminal/time.hpp"

namespace sky::terminal {

namespace {

constexpr std::uint8_t enterKey = 13;
constexpr std::uint8_t backspaceKey = 8;
// Longest answer kept: a caller who never presses ENTER cannot grow memory.
constexpr std::size_t longestAnswer = 32767;

[[noreturn]] void idleLimitReached(Session& s, const Text& idleText) {
    const Text notice = "NO INPUT in " + idleText + " minute(s).... RETURNING to LORD";
    const std::array<ColouredText, 4> texts{{
        {s.bell, 15, 1},
        {"", 15, 1},
        {notice, 13, 1},
        {"Wake up TURDBRAIN!", 14, 1},
    }};
    printColoured(s, texts);
    waitSeconds(s, 3);
    throw ReturnRequested{};
}

void checkIdle(Session& s, const Text& idleText) {
    // The exit itself may wait for the caller; it is not ended a second time.
    if (s.ending != Ending::None) {
        return;
    }
    if (clockSeconds(s) > s.idleDeadline) {
        idleLimitReached(s, idleText);
    }
    checkTimeLeft(s);
}

void refreshTimeFigure(Session& s, const Text& figure) {
    Screen& screen = s.screen;
    const int row = screen.cursorRow();
    const int column = screen.cursorColumn();
    screen.setWindow(1, 24);
    screen.setCursorVisible(false);
    screen.setColour(0, 15);
    screen.locate(24, 73);
    screen.write("    ");
    screen.locate(24, 73);
    screen.write(figure);
    screen.setWindow(1, 23);
    screen.locate(row, column);
    s.timeLeftText = figure;
    screen.setColour(14, 0);
    showLocal(s);
}

}  // namespace

void readInput(Session& s, std::int16_t maxKeys, std::int16_t idleMinutes, std::int16_t promptLineEnd,
               std::string_view prompt, std::int16_t promptColour, std::int16_t row, std::int16_t column,
               std::int16_t echo) {
    const Text idleText = numberText(idleMinutes);
    s.idleDeadline = toInt32(clockSeconds(s) + idleMinutes * 60.0);
    printColour(s, prompt, promptLineEnd, promptColour, row, column);
    s.inputText.clear();
    Text collected;
    std::int16_t keyCount = 0;
    s.kit.flushInput();
    for (;;) {
        service(s);
        std::optional<std::uint8_t> key = takeLocalKey(s);
        checkIdle(s, idleText);
        if (!key) {
            if (s.kit.dataWaiting() == 0) {
                sleepToNextSecond(s);
                continue;
            }
            // Only the last of the bytes that came in since the last pass counts.
            while (s.kit.dataWaiting() != 0) {
                checkIdle(s, idleText);
                key = static_cast<std::uint8_t>(s.kit.readByte());
            }
        }
        if (*key == enterKey && s.release.enterEndsInput) {
            break;
        }
        Text typed(1, static_cast<char>(*key));
        if (*key == backspaceKey) {
            typed.clear();
        }
        if (echo == 1) {
            s.kit.sendText(typed);
            localWrite(s, typed);
            showLocal(s);
        }
        addTo(keyCount, 1);
        if (collected.size() < longestAnswer) {
            collected += typed;
        }
        if (keyCount == maxKeys) {
            break;
        }
    }
    s.inputText = collected;
}

void checkTimeLeft(Session& s) {
    const double now = clockSeconds(s);
    const double secondsLeft = s.sessionEnd - now;
    const Text figure = minutesLeftText(s, now);
    if (figure != s.timeLeftText) {
        refreshTimeFigure(s, figure);
    }
    if (now >= s.sessionEnd - 180.0) {
        std::int32_t warned = toInt32(secondsLeft / 60.0);
        if (warned != s.lastWarnedMinutes) {
            if (warned < 0) {
                warned = 0;
            }
            printColour(s, s.bell, 0, 15, 0, 0);
            printColour(s, "** You have " + numberText(warned) + " minutes remaining! **", 1, 14, 0, 0);
            s.lastWarnedMinutes = warned;
        }
    }
    if (now >= s.sessionEnd && s.ending == Ending::None) {
        printColour(s, s.bell, 0, 15, 0, 0);
        printColour(s, "*** TIME LIMIT EXCEEDED! ***", 1, 12, 0, 0);
        waitSeconds(s, 2);
        throw ReturnRequested{};
    }
}

void pauseForEnter(Session& s) {
    s.inputText.clear();
    printColour(s, " ", 1, 14, 0, 0);
    constexpr std::array<ColouredText, 3> prompt{{
        {"\xB0\xB1\xB2\xDB Press", 2, 0},
        {" ENTER ", 15, 0},
        {"\xDB\xB2\xB1\xB0", 2, 0},
    }};
    printColoured(s, prompt);
    do {
        readInput(s, 0, 2, 0, "", 15, 0, 0, 0);
    } while (numericValue(s.inputText) != 0.0);
    printColour(s, "", 1, 15, 0, 0);
    s.inputText.clear();
}

}  // namespace sky::terminal
