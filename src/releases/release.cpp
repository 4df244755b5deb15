// The three releases. 0.57 is the door as it stands; 0.54 lists what it does
// differently, and 0.53 is 0.54 with its own rows on top.
#include "releases/release.hpp"

#include <array>
#include <span>

#include "frame/main_menu.hpp"
#include "frame/start_up.hpp"
#include "game/lodge.hpp"
#include "game/old_man.hpp"
#include "game/poster.hpp"
#include "players/mail.hpp"
#include "players/player_file.hpp"
#include "session/file_check.hpp"
#include "session/logs.hpp"
#include "terminal/input.hpp"

namespace sky::releases {

namespace {

using players::mailAmount;
using players::mailCommand;
using players::mailText;
using session::EntryLine;
using terminal::coded;
using terminal::line;
using terminal::piece;

// A field not named here takes the default its struct declares, not the value of the 0.57 form. To
// follow 0.57, a form has to name the field, as oldMan054 does with statuses.
constexpr frame::StartUpForm startUp054{.irqSelection = false};

// In order, the pieces read [I]nfo on SKY HOLLOW, [J]ourney to SKY HOLLOW and [R]eturn to OLD
// WORLD. The key letter is a piece of its own because its colour differs from the text around it.
constexpr std::array menuChoices054{
    piece("[", 2),  piece("I", 13),          line("]nfo on SKY HOLLOW", 2), piece("[", 2),
    piece("J", 13), piece("]ourney to ", 2), line("SKY HOLLOW", 2),         piece("[", 2),
    piece("R", 13), piece("]", 2),           piece("eturn to ", 2),         line("OLD WORLD", 2),
};

// The prompt repeats the keys of menuChoices054, so the two have to change together.
constexpr frame::MenuForm menu054{.choices = menuChoices054, .prompt = "(I,J,R) ", .chancellor = false};

constexpr std::array entryLines054{EntryLine::Rule,     EntryLine::User,      EntryLine::Time,
                                   EntryLine::UserBaud, EntryLine::BoardBaud, EntryLine::Node,
                                   EntryLine::Port};
constexpr session::EntryLogForm entryLog054{.lines = entryLines054, .fossilVariant = false};

constexpr session::FileCheckForm fileCheck054{.missingFileBells = 3};

constexpr terminal::InputRules input054{.enterEndsInput = false, .pauseIdleMinutes = 1, .moreIdleMinutes = 1};

// Picked by index: this list leaves out element 2 of game::credits, the next one 2 and 3. A line
// inserted in game::credits would shift what both releases show.
constexpr std::array credits054{game::credits[0], game::credits[1], game::credits[3], game::credits[4]};
constexpr std::array credits053{game::credits[0], game::credits[1], game::credits[4]};

// Only the first line of each refusal, after its empty line.
constexpr game::OldManForm oldMan054{
    .welcomeEnd = line("TEST PROGRAM.", 10),
    .credits = credits054,
    .paidToday = std::span(game::paidTodayRefusal).first(2),
    .greedy = std::span(game::greedyRefusal).first(2),
    .strengthPerQuestion = 0,
    .statuses = game::oldManForm.statuses,
};

// The first three rows follow the order of the status lines on the sysop's screen. A caller who
// has not played today gets 1 defence, 2 forest fights, 2 human fights, 2 skill and 100 gold
// besides the drawn experience; one who has played gets 1 forest fight.
constexpr std::array statuses053{
    game::StatusRow{.line = "          STATUS : NEVER PLAYED TODAY",
                    .drawnExperience = true,
                    .gain = {.defence = 1, .forestFights = 2, .humanFights = 2, .skill = 2, .gold = 100}},
    game::StatusRow{.line = "          STATUS : ALREADY PLAYED TODAY", .gain = {.forestFights = 1}},
    game::newPlayerStatus,
    // Any other state shows no status line at all.
    game::StatusRow{.line = "", .gain = {}},
};

// The reward is written out in offer, claimed and awarded and held as a number in rewardGold, so a
// new amount has to be entered in all four.
constexpr game::PosterForm poster054{
    .offer = "`0There is a `51,000,000 GOLD COIN `2REWARD `0in `2SKYHOLLOW ",
    .fairyLineEnd = true,
    .claimed = "`3You claim the `1REWARD `3 of `$1,000,000 GOLD COINS",
    .seeker = game::posterSeeker,
    .awarded = "`@1,000,000 `%GOLD COINS AWARDED `0plus `!BONUS POINTS`0",
    .rewardGold = 1000000,
    .displeased = game::posterForm.displeased,
};

constexpr std::array posterSeeker053{
    coded("`3CAPT. HOOK has been looking for this litle bugger for a long time"),
};

// firstKey has to agree with the letter bracketed in firstEntry, since the text and the key are
// set apart from each other.
constexpr game::LodgeForm lodge054{
    .company = "`0You see standing before you a beautiful WOMAN......",
    .firstEntry = "`0[`$G`0]`2rab the WOMAN and drag her to the back room",
    .firstKey = 'G',
    .firstAnswer = "She giggles as you drag HER to the back room",
    .thirdEntry = "`0[`$S`0]`2hoot the breeze with the BOYS",
    .barStory = false,
};
// The 0.54 mail: a banner line for each change, most with a sentence of
// their own, and lays and kids delivered as earned.
constexpr std::array strength054{mailAmount("`5**** `%STRENGTH CHANGE `5of `^", "`5****`2"),
                                 mailCommand("`M")};
// mailAmount takes the text on either side of the figure, so a change of 5 reads CHARM CHANGE of
// 5. The command closes the list, and its character differs for each kind of change; 0.53 keeps
// the same characters.
constexpr std::array charm054{mailAmount("`5**** `%CHARM CHANGE `5of `^", "`5****`2"), mailCommand("`}")};
constexpr std::array defence054{mailAmount("`5**** `%DEFENCE CHANGE `5of `^", "`5****`2"), mailCommand("`D")};
// The banner has no figure here; the amount stands in a sentence after it.
constexpr std::array forestFights054{mailText("`5**** `%FOREST FIGHTS TODAY CHANGE `5****`2"),
                                     mailAmount("`5You now have `%", " `5more `%FOREST FIGHTS`2!"),
                                     mailCommand("`,")};
constexpr std::array humanFights054{mailText("`5**** `%HUMAN FIGHTS TODAY CHANGE `5****`2"),
                                    mailAmount("`5You now have `%", " `5more `%HUMAN FIGHTS`2!"),
                                    mailCommand("`:")};
constexpr std::array hitPoints054{mailText("`5**** `%HIT POINTS CHANGE `5****`2"),
                                  mailAmount("`0Your hitpoints increased by `2", " `0points`2"),
                                  mailCommand("`;")};
constexpr std::array skill054{mailText("`5**** `%SKILL CHANGE `5****`2"),
                              mailAmount("`0Your skill increased by `2", " `0points`2"), mailCommand("`S")};
constexpr std::array lays054{mailText("`5**** `%YOU GOT LAID `5****`2"), mailCommand("`{")};
constexpr std::array experience054{mailText("`5**** `%EXPERIENCE CHANGE `5****`2"),
                                   mailAmount("`0You now have `2", " `0more experience points!`2"),
                                   mailCommand("`E")};
constexpr std::array gold054{mailText("`5**** `%GOLD `@ON HAND `%CHANGE `5****`2"),
                             mailAmount("`0You now have `2", " `0 more `@GOLD!`2"), mailCommand("`G")};
constexpr std::array kids054{mailText("`5**** `%YOU'RE A PROUD PARENT! `5****`2"),
                             mailAmount("`0You now have `2", " `0more KIDS`0"), mailCommand("`K")};
// The award is worded as gold put in the bank, where gold054 speaks of gold on hand.
constexpr std::array bonusPoints054{mailText("`5**** `%BONUS POINTS AWARD `5****`2"),
                                    mailAmount("`0", " `4GOLD `2deposited in BANK`2"), mailCommand("`b")};

// Each row ties a total to its mail lines through a member pointer. The caps are member pointers
// too, so the limit comes from the session at run time and not from this constant.
constexpr players::MailForm mail054{
    .changes = players::changesOf({
        {&SessionTotals::strength, {.lines = strength054}},
        {&SessionTotals::charm, {.lines = charm054}},
        {&SessionTotals::defence, {.lines = defence054}},
        {&SessionTotals::forestFights, {.lines = forestFights054, .cap = &SessionState::forestFightsCap}},
        {&SessionTotals::humanFights, {.lines = humanFights054, .cap = &SessionState::humanFightsCap}},
        {&SessionTotals::hitPoints, {.lines = hitPoints054}},
        {&SessionTotals::skill, {.lines = skill054}},
        {&SessionTotals::lays, {.lines = lays054}},
        {&SessionTotals::experience, {.lines = experience054}},
        {&SessionTotals::gold, {.lines = gold054}},
        {&SessionTotals::kids, {.lines = kids054}},
        {&SessionTotals::bonusPoints, {.lines = bonusPoints054}},
    }),
    .chancellor = {},
    .experienceEachTime = 10,
    .checkRaiseQuestion = players::mailForm.checkRaiseQuestion,
};

// A plain text takes the place of the amount line, so 0.53 names the change without its size; the
// command stays as in 0.54.
constexpr std::array strength053{mailText("`5**** `%STRENGTH CHANGE `5****`2"), mailCommand("`M")};
constexpr std::array charm053{mailText("`5**** `%CHARM CHANGE `5****`2"), mailCommand("`}")};
constexpr std::array defence053{mailText("`5**** `%DEFENCE CHANGE `5****`2"), mailCommand("`D")};
constexpr std::array forestFights053{mailText("`5**** `%FOREST FIGHTS TODAY CHANGE `5****`2"),
                                     mailCommand("`,")};
constexpr std::array humanFights053{mailText("`5**** `%HUMAN FIGHTS TODAY CHANGE `5****`2"),
                                    mailCommand("`:")};
// Only the banner differs from kids054.
constexpr std::array kids053{mailText("`5**** `%YOU'RE A DADDY/MOMMY! `5****`2"),
                             mailAmount("`0You now have `2", " `0more KIDS`0"), mailCommand("`K")};

// What 0.53 changes on top of 0.54.
constexpr game::OldManForm oldMan053 = [] {
    // Starting from a copy, 0.53 follows a change made to oldMan054 unless the field is replaced
    // below.
    game::OldManForm form = oldMan054;
    form.credits = credits053;
    form.strengthPerQuestion = 2;
    form.statuses = statuses053;
    return form;
}();

constexpr game::PosterForm poster053 = [] {
    // The reward and the texts that state it come along with the copy, so they stay in step with
    // 0.54.
    game::PosterForm form = poster054;
    form.fairyLineEnd = false;
    form.seeker = posterSeeker053;
    form.displeased = "`3CAPT. HOOK will NOT be pleased!";
    return form;
}();

constexpr players::PlayerFileForm playerFile053{.bellOnNewPlayer = true};

constexpr players::MailForm mail053 = [] {
    players::MailForm form = mail054;
    // The second argument is the base: hit points, skill, lays, experience, gold and bonus points
    // have no row here and stay as in 0.54. A row replaces the whole entry, which is how the
    // fights lose their caps.
    form.changes = players::changesOf(
        {
            {&SessionTotals::strength, {.lines = strength053}},
            {&SessionTotals::charm, {.lines = charm053}},
            {&SessionTotals::defence, {.lines = defence053}},
            // No caps on the fights: they go as earned.
            {&SessionTotals::forestFights, {.lines = forestFights053}},
            {&SessionTotals::humanFights, {.lines = humanFights053}},
            {&SessionTotals::kids, {.lines = kids053}},
        },
        mail054.changes);
    // The blank at the end parts the question from the (Y/N) that statsAndMessenger asks for right
    // after it.
    form.checkRaiseQuestion = "Increase ALL YOUR STATS for checking? ";
    return form;
}();

// Apart from its identity, 0.57 is made of the modules' own forms, so editing one of those changes
// this release.
constexpr Release profile057{
    .identity = {.programName = "skyhol57", .programVersion = "v 0.57 ", .buildDate = "01-19-96"},
    .startUp = frame::startUpForm,
    .menu = frame::menuForm,
    .entryLog = session::entryLogForm,
    .fileCheck = session::fileCheckForm,
    .input = terminal::inputRules,
    .oldMan = game::oldManForm,
    .poster = game::posterForm,
    .lodge = game::lodgeForm,
    .playerFile = players::playerFileForm,
    .mail = players::mailForm,
};

// Not cut off from 0.57: the player file form is shared, and the old man's statuses, the poster's
// seeker and displeased lines and the mail's check question are taken from the current forms. A
// change to those reaches 0.54 as well.
constexpr Release profile054{
    .identity = {.programName = "skyhol54", .programVersion = "v 0.54 ", .buildDate = "06-10-95"},
    .startUp = startUp054,
    .menu = menu054,
    .entryLog = entryLog054,
    .fileCheck = fileCheck054,
    .input = input054,
    .oldMan = oldMan054,
    .poster = poster054,
    .lodge = lodge054,
    .playerFile = players::playerFileForm,
    .mail = mail054,
};

// The parts read from profile054 follow it without further edits. As a constexpr it needs that
// value at compile time, so profile054 has to be defined above.
constexpr Release profile053{
    .identity = {.programName = "skyhol53", .programVersion = "v 0.53 ", .buildDate = "05-29-95"},
    .startUp = profile054.startUp,
    .menu = profile054.menu,
    .entryLog = profile054.entryLog,
    .fileCheck = profile054.fileCheck,
    .input = profile054.input,
    .oldMan = oldMan053,
    .poster = poster053,
    .lodge = profile054.lodge,
    .playerFile = playerFile053,
    .mail = mail053,
};

}  // namespace

// The profiles are constants with static storage, so the reference stays valid for the whole run
// and may be kept.
const Release& release057() {
    return profile057;
}

const Release& release054() {
    return profile054;
}

const Release& release053() {
    return profile053;
}

}  // namespace sky::releases
