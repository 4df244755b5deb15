// Questioning the OLE MAN: his story, the title screen, the caller's
// details and today's earnings, and experience for the talk, paid on the
// first two questions of a run and only to a caller who has not played
// earlier today.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "session/totals.hpp"
#include "terminal/colour_output.hpp"

namespace sky {
struct Session;
}

namespace sky::game {

// A status line and what it gives the caller, unannounced.
struct StatusRow {
    std::string_view line;         // none shown when empty
    bool drawnExperience = false;  // the question's drawn amount
    Gains gain;
};

// What the releases show and pay differently when the OLE MAN is questioned.
struct OldManForm {
    terminal::ScreenText welcomeEnd;
    std::span<const terminal::ScreenText> credits;
    // The refusals of the talk reward: paid earlier today, asked too often.
    std::span<const terminal::ScreenText> paidToday;
    std::span<const terminal::ScreenText> greedy;
    std::int16_t strengthPerQuestion = 0;
    // By playState, in the order of its values; the last row for any other.
    std::array<StatusRow, 4> statuses;
};

// Each credit line ends its line; the second stands out in bright white.
inline constexpr std::array credits{
    terminal::line("      the developers of SKY HOLLOW for Linux", 10),
    terminal::line("      a door game for LORD, written in C++20", 15),
    terminal::line("      Netmail : ask your SysOp where our echo is carried", 10),
    terminal::line("      Home : any board that still answers the phone", 10),
    terminal::line("      Ideas and bug reports are always welcome!", 10),
};

inline constexpr std::array paidTodayRefusal{
    terminal::line("", 10),
    terminal::line("How many times you gonna check this out today!?...", 10),
    terminal::line("You can't get ANY more experience points!", 10),
};

inline constexpr std::array greedyRefusal{
    terminal::line("", 10),
    terminal::line("NICE TRY!..... JEEZ You're a greedy little sucker!", 14),
    terminal::line("BUT, That don't work here no MO!", 14),
};

inline constexpr StatusRow newPlayerStatus{
    .line = "          STATUS : NEW PLAYER",
    .drawnExperience = true,
    .gain = {.defence = 2, .forestFights = 2, .humanFights = 2, .skill = 10},
};

inline constexpr OldManForm oldManForm{
    .welcomeEnd = terminal::line("PROGRAM.", 10),
    .credits = credits,
    .paidToday = paidTodayRefusal,
    .greedy = greedyRefusal,
    .strengthPerQuestion = 0,
    .statuses = {{
        {.line = "          STATUS : NEVER PLAYED TODAY", .gain = {}},
        {.line = "          STATUS : ALREADY PLAYED TODAY", .gain = {}},
        newPlayerStatus,
        {.line = "          STATUS : WIERDO from MARS", .gain = {}},
    }},
};

void questionOldMan(Session& s);

}  // namespace sky::game
