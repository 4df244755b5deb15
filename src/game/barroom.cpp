// The barroom behind the lodge door: whatever the caller does, he leaves
// with something, at least bonus points.
#include <array>

#include "game/answers.hpp"
#include "game/lodge.hpp"
#include "players/rewards.hpp"
#include "session/session.hpp"
#include "session/totals.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/input.hpp"

namespace sky::game {

namespace {

using terminal::coded;
using terminal::printCoded;

constexpr std::array behindTheDoor{
    coded(""),
    coded(""),
    coded("`2Whats the password? `0asks someone from behind the door."),
};

constexpr std::array doorOpens{
    coded("`0You are well know in `4SKYHOLLOW"),
    coded("`0The door of the `2LODGE `0swings `#OPEN"),
};

constexpr std::array hails{
    coded("`0Along with many other `2WARRIORS`0"),
    coded("`0Everyone hails you and the noise and laughter start again....."),
    coded(""),
    coded(""),
};

constexpr std::array lastChoices{
    coded("`0[`$C`0]`2asino"),
    coded("`0[`$Q`0]`2uit and leave this place"),
    coded(""),
};

constexpr std::array herRoom{
    coded("You ravage her body........"),
    coded("A refreshed feeling comes over you........"),
    coded(""),
};
constexpr Gains herRoomPays{.charm = 5, .lays = 1, .experience = 20};

constexpr std::array carving{
    coded("`2You notice a CARVING in the BAR"),
    coded("`#IT says `@BRAM WAS HERE!"),
};
constexpr Gains barPays{.forestFights = 5, .humanFights = 2};

constexpr std::array friends{
    coded(""),
    coded("`0Your friends are all `2DRUNK"),
    coded("`0You wish them `2WELL `0and `2leave `0"),
};
constexpr Gains friendsPay{.charm = 10, .forestFights = 5, .humanFights = 1};

constexpr std::array casino{
    coded(""),
    coded("`0You want to `2GAMBLE `0but have more important things to do"),
    coded("`0You decide to leave this place"),
};
constexpr Gains casinoPays{.strength = 500};

constexpr std::array leaving{
    coded(""),
    coded("`0You decide to leave the `2LODGE `0"),
    coded(""),
};

void enter(Session& s, const LodgeForm& form) {
    terminal::printTexts(s, behindTheDoor);
    terminal::waitSeconds(s, 1);
    printCoded(s, "");
    printCoded(s, "`0A voice yells from the backround `5Hey....It's ", false);
    printCoded(s, "`$" + s.dropFile[door_files::DropLine::Handle]);
    terminal::printTexts(s, doorOpens);
    printCoded(s, form.company);
    terminal::printTexts(s, hails);
    printCoded(s, form.firstEntry);
    printCoded(s, "`0[`$B`0]`2elly up to the BAR");
    printCoded(s, form.thirdEntry);
    terminal::printTexts(s, lastChoices);
}

// barStory changes what is printed and nothing else; barPays is added either way. This choice
// brings no bonus award.
void belly(Session& s, const LodgeForm& form) {
    printCoded(s, "");
    printCoded(s, "`0You see alot of `2WARRIORS `0here");
    if (form.barStory) {
        terminal::printTexts(s, carving);
    }
    printCoded(s, "`2DRINKS `0are piled in front of you.......");
    if (form.barStory) {
        printCoded(s, "`2You feel yourself becoming `@INTOXICATED `2and decide to leave");
    }
    // With 3 forest fights and 1 human fight in the totals, this leaves 8 and 3.
    addGains(s.totals, barPays);
}

// Settles the one key typed. The first entry and the bar pay fixed gains, S and C pay fixed gains
// plus the bonus award, and the rest, Q and an empty answer included, get the award alone.
void choose(Session& s, const LodgeForm& form, const Text& choice) {
    // The answer arrives upper-cased, so firstKey must be a capital letter to match. It is tested
    // before the fixed keys, and a form that set it to B, S or C would hide that choice.
    if (choice == Text(1, form.firstKey)) {
        printCoded(s, "");
        printCoded(s, form.firstAnswer);
        terminal::printTexts(s, herRoom);
        addGains(s.totals, herRoomPays);
    } else if (choice == "B") {
        belly(s, form);
    } else if (choice == "S") {
        terminal::printTexts(s, friends);
        addGains(s.totals, friendsPay);
        players::awardBonusPoints(s);
    } else if (choice == "C") {
        terminal::printTexts(s, casino);
        addGains(s.totals, casinoPays);
        players::awardBonusPoints(s);
    } else {
        players::awardBonusPoints(s);
    }
}

}  // namespace

void visitLodge(Session& s) {
    const LodgeForm& form = s.release.lodge;
    enter(s, form);
    // answerTo sets the key and idle limits itself, which is why the prompt leaves them out.
    choose(s, form, answerTo(s, {.lineEnd = false, .text = "What do you do? ", .colour = 13, .echo = true}));
    // Printed after whatever was chosen, since choose returns here from all its branches.
    terminal::printTexts(s, leaving);
    terminal::pauseForEnter(s);
}

}  // namespace sky::game
