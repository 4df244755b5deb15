// The wanted poster: a reward for the caller's fairy, claimed at most once
// since claiming takes the fairy away. What the releases offer differs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "terminal/colour_output.hpp"

namespace sky::game {

struct PosterForm {
    // The poster's line that names the reward.
    std::string_view offer;
    // The caller's fairy is mentioned on a line of its own, before the question.
    bool fairyLineEnd = true;
    // The first line of a claim.
    std::string_view claimed;
    // Who has been looking for the fairy.
    std::span<const terminal::ScreenText> seeker;
    // The last line of a claim.
    std::string_view awarded;
    std::int32_t rewardGold = 0;
    // The second line of a refusal.
    std::string_view displeased;
};

inline constexpr std::array posterSeeker{
    terminal::coded("`0BRAM the BARD `3has been looking for this litle bugger for a long time"),
    terminal::coded("`3Seems it got out and is wrecking havoc in the REALM"),
};

inline constexpr PosterForm posterForm{
    .offer = "`0There is a `55,000,000 GOLD COIN `2REWARD `0in `2SKYHOLLOW ",
    .fairyLineEnd = true,
    .claimed = "`3You claim the `1REWARD `3 of `$5,000,000 GOLD COINS",
    .seeker = posterSeeker,
    .awarded = "`@5,000,000 `%GOLD COINS AWARDED `0plus `!BONUS POINTS`0",
    .rewardGold = 5000000,
    .displeased = "`0BRAM the BARD `3will NOT be pleased!",
};

}  // namespace sky::game
