#include "terminal/input.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "base/endings.hpp"
#include "base/numbers.hpp"
#include "frame/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/status_lines.hpp"
#include "terminal/time.hpp"

namespace sky::terminal {

namespace {

constexpr std::uint8_t enterKey = 13;
constexpr std::uint8_t backspaceKey = 8;
// Longest answer kept: a caller who never presses ENTER cannot grow memory.
constexpr std::size_t longestAnswer = 32767;

[[noreturn]] void idleLimitReached(Session& s, const Text& idleText) {
    const Text notice = "NO INPUT in " + idleText + " minute(s).... RETURNING to LORD";
    const std::array texts{
        line(s.bell, 15),
        line("", 15),
        line(notice, 13),
        line("Wake up TURDBRAIN!", 14),
    };
    printTexts(s, texts);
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

std::int32_t warnedMinutes(const Session& s, double now) {
    return toInt32((s.sessionEnd - now) / 60.0);
}

// The first clock second after `now` at which checkIdle has something to do:
// a new minutes figure, a warning, the time or the idle limit. Until then
// only a key or the line can need the door.
double nextDueSecond(const Session& s, double now) {
    if (s.ending != Ending::None) {
        return now + 60.0;  // an ending's own waits keep no limits
    }
    const double end = s.sessionEnd;
    double due = end - std::floor((end - now) / 60.0) * 60.0 + 1.0;
    for (const double limit : {end, s.idleDeadline + 1.0}) {
        if (limit > now) {
            due = std::min(due, limit);
        }
    }
    // Warnings fall within the last three minutes, one second at a time.
    const double first = std::max(now + 1.0, end - 180.0);
    for (int step = 0; step <= 180 && first + step < due; ++step) {
        if (warnedMinutes(s, first + step) != s.lastWarnedMinutes) {
            due = first + step;
        }
    }
    return due;
}

}  // namespace

void readInput(Session& s, const Prompt& prompt) {
    const Text idleText = numberText(prompt.idleMinutes);
    s.idleDeadline = toInt32(clockSeconds(s) + prompt.idleMinutes * 60.0);
    printColour(s, {.text = prompt.text,
                    .colour = prompt.colour,
                    .lineEnd = prompt.lineEnd,
                    .row = prompt.row,
                    .column = prompt.column});
    s.inputText.clear();
    Text collected;
    std::int16_t keyCount = 0;
    if (!prompt.sameAnswer) {
        s.kit.flushInput();
    }
    for (;;) {
        service(s);
        std::optional<std::uint8_t> key = takeLocalKey(s);
        checkIdle(s, idleText);
        if (!key) {
            if (s.kit.dataWaiting() == 0) {
                sleepUntil(s, nextDueSecond(s, clockSeconds(s)));
                continue;
            }
            // Only the last of the bytes that came in since the last pass counts.
            while (s.kit.dataWaiting() != 0) {
                checkIdle(s, idleText);
                key = static_cast<std::uint8_t>(s.kit.readByte());
            }
        }
        if (*key == enterKey && s.release.input.enterEndsInput) {
            break;
        }
        Text typed(1, static_cast<char>(*key));
        if (*key == backspaceKey) {
            typed.clear();
        }
        if (prompt.echo) {
            s.kit.sendText(typed);
            localWrite(s, typed);
            showLocal(s);
        }
        addTo(keyCount, 1);
        if (collected.size() < longestAnswer) {
            collected += typed;
        }
        if (keyCount == prompt.maxKeys) {
            break;
        }
    }
    s.inputText = collected;
}

void checkTimeLeft(Session& s) {
    const double now = clockSeconds(s);
    const Text figure = minutesLeftText(s, now);
    if (figure != s.timeLeftText) {
        refreshMinutesFigure(s, figure);
    }
    if (now >= s.sessionEnd - 180.0) {
        std::int32_t warned = warnedMinutes(s, now);
        if (warned != s.lastWarnedMinutes) {
            if (warned < 0) {
                warned = 0;
            }
            printColour(s, {.text = s.bell, .colour = 15});
            printColour(s, {.text = "** You have " + numberText(warned) + " minutes remaining! **",
                            .colour = 14,
                            .lineEnd = true});
            s.lastWarnedMinutes = warned;
        }
    }
    if (now >= s.sessionEnd && s.ending == Ending::None) {
        printColour(s, {.text = s.bell, .colour = 15});
        printColour(s, {.text = "*** TIME LIMIT EXCEEDED! ***", .colour = 12, .lineEnd = true});
        waitSeconds(s, 2);
        throw ReturnRequested{};
    }
}

void pauseForEnter(Session& s) {
    static constexpr std::array prompt{
        line(" ", 14),
        piece("\xB0\xB1\xB2\xDB Press", 2),
        piece(" ENTER ", 15),
        piece("\xDB\xB2\xB1\xB0", 2),
    };
    const InputRules& rules = s.release.input;
    if (!rules.enterEndsInput) {
        printTexts(s, prompt);
        awaitEnterKey(s, rules.pauseIdleMinutes);
        return;
    }
    s.inputText.clear();
    printTexts(s, prompt);
    // A line that starts with a non-zero number is not taken for ENTER.
    Prompt read{.maxKeys = 0, .idleMinutes = rules.pauseIdleMinutes, .colour = 15};
    do {
        readInput(s, read);
        read.sameAnswer = true;
    } while (numericValue(s.inputText) != 0.0);
    closeAnswer(s);
}

void awaitEnterKey(Session& s, std::int16_t idleMinutes) {
    if (s.inputText == "\r") {
        s.inputText.clear();
        return;
    }
    Prompt read{.maxKeys = 1, .idleMinutes = idleMinutes, .colour = 15};
    do {
        readInput(s, read);
        read.sameAnswer = true;
    } while (s.inputText != "\r");
    closeAnswer(s);
}

void closeAnswer(Session& s) {
    printColour(s, {.text = "", .colour = 15, .lineEnd = true});
    s.inputText.clear();
}

}  // namespace sky::terminal
