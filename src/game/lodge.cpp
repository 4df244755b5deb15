// The lodge door. No code is asked for and no key exists: the hints lead
// nowhere, and only a knock that is answered opens the door.
#include "game/lodge.hpp"

#include <array>

#include "base/numbers.hpp"
#include "game/answers.hpp"
#include "game/encounters.hpp"
#include "session/session.hpp"
#include "session/totals.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/input.hpp"
#include "terminal/random.hpp"

namespace sky::game {

namespace {

using terminal::coded;
using terminal::printCoded;

constexpr std::array doorTexts{
    coded(""),
    coded("`2A `0SMALL LODGE "),
    coded("`0Over the entrance is an `2OLE WOODEN SIGN"),
    coded("`0It reads `2NEW WORLD `0EMPORIUM"),
    coded("`0Loud singing and laughter can be heard inside!"),
    coded(""),
    coded("`0K`2nock ON DOOR"),
    coded("`0B`2ANG ON DOOR"),
    coded("`0N`2ever Mind......Leave"),
    coded(""),
    coded("`0[`2K,B,N`0] ", false),
};

// Guessed letters, by byte value, bounds included.
struct Hint {
    unsigned char low;
    unsigned char high;
    std::string_view text;
    Gains gains;
};

constexpr std::string_view noKeys = "No SECRET keys EXIST....... but then again, who knows!";

// The ranges leave out K, B and N, which answerDoor tests after this table; a range covering one
// of them would hide that choice. The last row has empty gains and adds nothing.
constexpr std::array<Hint, 4> hints{{
    {'W', 'Z', "Almost found the SECRET KEY..... If it exists  =:)", {.skill = 5}},
    {'L', 'M', noKeys, {.experience = 2}},
    {'O', 'O', noKeys, {.experience = 2}},
    {'C', 'H', "Ask TOLVANE", {}},
}};

constexpr std::array viewPort{
    coded("`0.", false),
    coded("`0..", false),
    coded("`0....`2<CREEK>`0.....", false),
    coded("`0....", false),
};

void repeat(Session& s, std::string_view text, int times) {
    for (int i = 0; i < times; ++i) {
        printCoded(s, text);
    }
}

void knock(Session& s) {
    repeat(s, "`$KNOCK......", 4);
    printCoded(s, "");
    // Of the eight results, 1 to 3 pay 10 experience, 4 pays 100, and 5 to 8, half of them, open
    // the door.
    const std::int32_t answered = terminal::randomNumber(s, 1, 8);
    if (answered <= 3) {
        printCoded(s, "`0No one answers");
        addTo(s.totals.experience, 10);
    } else if (answered == 4) {
        printCoded(s, "`0No one answers");
        printCoded(s, "`0Maybe you need some kind of `2CODE`0?");
        addTo(s.totals.experience, 100);
    } else {
        printCoded(s, "`0You see a small view port slowly open in the door");
        printCoded(s, "");
        // The dots appear piece by piece with a second after each, about four seconds for the four
        // entries.
        for (const terminal::ScreenText& dots : viewPort) {
            terminal::printText(s, dots);
            terminal::waitSeconds(s, 1);
        }
        // The first empty text ends the line the dots left open and the second leaves a blank one.
        repeat(s, "", 2);
        terminal::pauseForEnter(s);
        visitLodge(s);
    }
}

void bang(Session& s) {
    repeat(s, "`4BANG........", 4);
    printCoded(s, "`0Nope that wasn't right... `2No one answers");
    addTo(s.totals.experience, 50);
}

// Hints are tried first and the first match returns, so a guessed letter never reaches the knock.
// Letters in neither list, such as A, change nothing.
void answerDoor(Session& s, const Text& key) {
    // Keeps key.front() from being called on an empty answer.
    if (key.size() != 1) {
        return;
    }
    // The bounds are unsigned char, so the byte is made the same type; 200 then compares as 200
    // and lies above Z, which is 90.
    const auto byte = static_cast<unsigned char>(key.front());
    for (const Hint& hint : hints) {
        if (byte >= hint.low && byte <= hint.high) {
            printCoded(s, hint.text);
            addGains(s.totals, hint.gains);
            return;
        }
    }
    if (key == "K") {
        knock(s);
    } else if (key == "B") {
        bang(s);
    } else if (key == "N") {
        printCoded(s, "You `@LEAVE this PLACE`0");
    }
}

}  // namespace

// The closing line is printed after all outcomes, the barroom included; the pause that follows is
// takeTurn's.
void lodgeDoor(Session& s) {
    terminal::printTexts(s, doorTexts);
    answerDoor(s, plainAnswer(s));
    printCoded(s, "You continue on your JOURNEY");
}

}  // namespace sky::game
