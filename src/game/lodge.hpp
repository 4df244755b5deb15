// The small lodge of the journey: a door that answers to knocking, banging
// and a few guessed letters, and the barroom behind it. What the releases
// show inside differs.
#pragma once

#include <string_view>

namespace sky {
struct Session;
}

namespace sky::game {

struct LodgeForm {
    // Who stands before the caller as the door opens.
    std::string_view company;
    // The menu's first choice, its key and her answer to it.
    std::string_view firstEntry;
    char firstKey = 'F';
    std::string_view firstAnswer;
    // The menu's third choice.
    std::string_view thirdEntry;
    // The bar shows its carving and sends the caller off drunk.
    bool barStory = true;
};

inline constexpr LodgeForm lodgeForm{
    .company = "`0You see standing before you a beautiful BARMAID......",
    .firstEntry = "`0[`$F`0]`2lirt with the BARMAID",
    .firstKey = 'F',
    .firstAnswer = "She SMILES and INVITES you to HER room",
    .thirdEntry = "`0[`$S`0]`2hoot the breeze with the WARRIORS",
    .barStory = true,
};

// The barroom, reached only through the door.
void visitLodge(Session& s);

}  // namespace sky::game
