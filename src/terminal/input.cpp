#include "terminal/input.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "base/endings.hpp"
#include "base/numbers.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/status_lines.hpp"
#include "terminal/terminal.hpp"
#include "terminal/time.hpp"

namespace sky::terminal {

namespace {

constexpr std::uint8_t enterKey = 13;
constexpr std::uint8_t backspaceKey = 8;
// Longest answer kept: a caller who never presses ENTER cannot grow memory.
constexpr std::size_t longestAnswer = 32767;

[[noreturn]] void idleLimitReached(Terminal& t, const Text& idleText) {
    const Text notice = "NO INPUT in " + idleText + " minute(s).... RETURNING to LORD";
    const std::array texts{
        line(t.bell, 15),
        line("", 15),
        line(notice, 13),
        line("Wake up TURDBRAIN!", 14),
    };
    printTexts(t, texts);
    waitSeconds(t, 3);
    throw ReturnRequested{};
}

void checkIdle(Terminal& t, const Text& idleText) {
    // The exit itself may wait for the caller; it is not ended a second time.
    if (t.ending != Ending::None) {
        return;
    }
    if (clockSeconds(t) > t.idleDeadline) {
        idleLimitReached(t, idleText);
    }
    checkTimeLeft(t);
}

std::int32_t warnedMinutes(const Terminal& t, double now) {
    return toInt32((t.sessionEnd - now) / 60.0);
}

// The first clock second after `now` at which checkIdle has something to do:
// a new minutes figure, a warning, the time or the idle limit. Until then
// only a key or the line can need the door.
double nextDueSecond(const Terminal& t, double now) {
    if (t.ending != Ending::None) {
        return now + 60.0;  // an ending's own waits keep no limits
    }
    const double end = t.sessionEnd;
    double due = end - std::floor((end - now) / 60.0) * 60.0 + 1.0;
    for (const double limit : {end, t.idleDeadline + 1.0}) {
        if (limit > now) {
            due = std::min(due, limit);
        }
    }
    // Warnings fall within the last three minutes, one second at a time.
    const double first = std::max(now + 1.0, end - 180.0);
    for (int step = 0; step <= 180 && first + step < due; ++step) {
        if (warnedMinutes(t, first + step) != t.lastWarnedMinutes) {
            due = first + step;
        }
    }
    return due;
}

}  // namespace

void readInput(Terminal& t, const Prompt& prompt) {
    const Text idleText = numberText(prompt.idleMinutes);
    t.idleDeadline = toInt32(clockSeconds(t) + prompt.idleMinutes * 60.0);
    printColour(t, {.text = prompt.text,
                    .colour = prompt.colour,
                    .lineEnd = prompt.lineEnd,
                    .row = prompt.row,
                    .column = prompt.column});
    t.inputText.clear();
    Text collected;
    std::int16_t keyCount = 0;
    if (!prompt.sameAnswer) {
        t.kit.flushInput();
    }
    for (;;) {
        service(t);
        std::optional<std::uint8_t> key = takeLocalKey(t);
        checkIdle(t, idleText);
        if (!key) {
            if (t.kit.dataWaiting() == 0) {
                sleepUntil(t, nextDueSecond(t, clockSeconds(t)));
                continue;
            }
            // Only the last of the bytes that came in since the last pass counts.
            while (t.kit.dataWaiting() != 0) {
                checkIdle(t, idleText);
                key = static_cast<std::uint8_t>(t.kit.readByte());
            }
        }
        if (*key == enterKey && t.inputRules.enterEndsInput) {
            break;
        }
        Text typed(1, static_cast<char>(*key));
        if (*key == backspaceKey) {
            typed.clear();
        }
        if (prompt.echo) {
            t.kit.sendText(typed);
            localWrite(t, typed);
            showLocal(t);
        }
        addTo(keyCount, 1);
        if (collected.size() < longestAnswer) {
            collected += typed;
        }
        if (keyCount == prompt.maxKeys) {
            break;
        }
    }
    t.inputText = collected;
}

void checkTimeLeft(Terminal& t) {
    const double now = clockSeconds(t);
    const Text figure = minutesLeftText(t, now);
    if (figure != t.timeLeftText) {
        refreshMinutesFigure(t, figure);
    }
    if (now >= t.sessionEnd - 180.0) {
        std::int32_t warned = warnedMinutes(t, now);
        if (warned != t.lastWarnedMinutes) {
            if (warned < 0) {
                warned = 0;
            }
            printColour(t, {.text = t.bell, .colour = 15});
            printColour(t, {.text = "** You have " + numberText(warned) + " minutes remaining! **",
                            .colour = 14,
                            .lineEnd = true});
            t.lastWarnedMinutes = warned;
        }
    }
    if (now >= t.sessionEnd && t.ending == Ending::None) {
        printColour(t, {.text = t.bell, .colour = 15});
        printColour(t, {.text = "*** TIME LIMIT EXCEEDED! ***", .colour = 12, .lineEnd = true});
        waitSeconds(t, 2);
        throw ReturnRequested{};
    }
}

void pauseForEnter(Terminal& t) {
    static constexpr std::array prompt{
        line(" ", 14),
        piece("\xB0\xB1\xB2\xDB Press", 2),
        piece(" ENTER ", 15),
        piece("\xDB\xB2\xB1\xB0", 2),
    };
    const InputRules& rules = t.inputRules;
    if (!rules.enterEndsInput) {
        printTexts(t, prompt);
        awaitEnterKey(t, rules.pauseIdleMinutes);
        return;
    }
    t.inputText.clear();
    printTexts(t, prompt);
    // A line that starts with a non-zero number is not taken for ENTER.
    Prompt read{.maxKeys = 0, .idleMinutes = rules.pauseIdleMinutes, .colour = 15};
    do {
        readInput(t, read);
        read.sameAnswer = true;
    } while (numericValue(t.inputText) != 0.0);
    closeAnswer(t);
}

void awaitEnterKey(Terminal& t, std::int16_t idleMinutes) {
    if (t.inputText == "\r") {
        t.inputText.clear();
        return;
    }
    Prompt read{.maxKeys = 1, .idleMinutes = idleMinutes, .colour = 15};
    do {
        readInput(t, read);
        read.sameAnswer = true;
    } while (t.inputText != "\r");
    closeAnswer(t);
}

void closeAnswer(Terminal& t) {
    printColour(t, {.text = "", .colour = 15, .lineEnd = true});
    t.inputText.clear();
}

}  // namespace sky::terminal
