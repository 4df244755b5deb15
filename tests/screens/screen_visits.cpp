/*
 * Plays a scripted visit in-process and keeps what was on the line and on the node's screen at one
 * chosen wait. play sets up a node with its files, random draws and answers, then runs the door
 * with a MomentConsole wrapped around the node's console. That wrapper passes every call on and,
 * at each settled screen, searches the bytes sent so far for the moment's marker. The tables of
 * programs and moments supply the input.
 */
#include "screens/screen_visits.hpp"

#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "doubles/caller.hpp"
#include "doubles/node.hpp"
#include "frame/door.hpp"

namespace sky::testing {

namespace {

const std::string& pause = testing::pausePrompt;
const std::string menu = "OTHER WORLDS ";

// Remembers the first settled screen after the marker was sent often enough.
class MomentConsole : public terminal::ConsoleDevice {
public:
    MomentConsole(ConsoleDevice& inner, const ScriptedLine& line, const Moment& moment)
        : inner_(inner), line_(line), moment_(moment) {}

    std::optional<terminal::LocalKey> readKey() override { return inner_.readKey(); }
    void show(const terminal::Screen& screen, bool settle) override {
        inner_.show(screen, settle);
        // The reached flag keeps the first match, since later settled screens would still find the
        // marker. Bytes and screen are copied, so output after the moment does not alter them.
        if (settle && !seen_.reached && markerSent()) {
            seen_ = {line_.sent(), screen, true};
        }
    }
    void bell() override { inner_.bell(); }
    bool closing() override { return inner_.closing(); }

    const Seen& seen() const { return seen_; }

private:
    // Counts matches from the start of the line each time. It compares raw bytes, so a marker must
    // be ASCII to be found in both charsets, as those in moments() are.
    bool markerSent() const {
        int found = 0;
        const std::string& sent = line_.sent();
        for (std::size_t at = sent.find(moment_.marker); at != std::string::npos;
             at = sent.find(moment_.marker, at + moment_.marker.size())) {
            // The search resumes behind the whole marker, so overlapping matches count once.
            if (++found == moment_.occurrence) {
                return true;
            }
        }
        return false;
    }

    // These are references: the node, its line and the moment must outlive this console, as they
    // do in play.
    ConsoleDevice& inner_;
    const ScriptedLine& line_;
    const Moment& moment_;
    Seen seen_;
};

std::string demoFile(const std::string& name) {
    std::ifstream in(std::string(SKY_DEMO_NODE) + "/" + name, std::ios::binary);
    if (!in) {
        throw std::runtime_error("missing demo screen " + name);
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

}  // namespace

const std::vector<Program>& programs() {
    static const std::vector<Program> all{
        {"skyhol57", releases::release057},
        {"skyhol54", releases::release054},
        {"skyhol53", releases::release053},
    };
    return all;
}

// A script answers the prompts leading to its moment and leaves the last one open. main-menu, for
// one, has no answer for the menu prompt, which is its marker.
const std::vector<Moment>& moments() {
    static const std::vector<Moment> all{
        {"main-menu", false, {}, {{" MORE ", "\r"}}, menu},
        {"sysop-menu", true, {}, {{" MORE ", "\r"}, {menu, "S"}}, "(1,2,3,4,5) "},
        {"information",
         false,
         {0.25F},
         {{" MORE ", "\r"}, {menu, "I"}, {"(A,Q,L) ", "Q"}, {pause, "\r"}, {pause, "\r"}, {pause, "\r"}},
         "YOUR STATS"},
        // The sack of gold, then MERLIN in a giving mood.
        {"journey",
         false,
         {0.5F, 0.1875F, 0.0F, 0.25F},
         {{" MORE ", "\r"}, {menu, "J"}, {pause, "\r"}, {"(C,R) ", "C"}},
         "After what seems like hours"},
    };
    return all;
}

// The reference points into the static table, so it stays valid after the call. An unknown name
// throws rather than returning a stand-by entry.
const Moment& moment(const std::string& name) {
    for (const Moment& m : moments()) {
        if (m.name == name) {
            return m;
        }
    }
    throw std::invalid_argument("no moment " + name);
}

Seen play(const Program& program, const Moment& moment, terminal::LineCharset charset) {
    Node node(program.release());
    DropFile drop;
    // The name must be in the drop file before writeStandardFiles writes it.
    if (moment.sysop) {
        drop.lines[6] = "JANE";
        drop.lines[7] = "DOE";
    }
    node.writeStandardFiles({}, drop);
    for (const char* screen : {"INTRO1.ANS", "SCREEN1.ANS", "SCREEN2.ANS", "CHANCE.ANS"}) {
        node.dir.write(screen, demoFile(screen));
    }
    // A moment without draws keeps the random source the node came with.
    if (!moment.draws.empty()) {
        node.visit.random = ScriptedRandom(moment.draws);
    }
    // Prompts are scripted in CP437, but a UTF-8 line carries other bytes for the same characters,
    // so they are converted to match what is sent.
    for (const auto& [prompt, keys] : moment.answers) {
        std::string room;
        node.visit.line.answer(
            std::string(charset == terminal::LineCharset::Utf8 ? terminal::inUtf8(prompt, room) : prompt),
            keys);
    }
    // The caller stops answering at the moment; the idle limit ends the visit.
    MomentConsole console(node.console, node.visit.line, moment);
    frame::runDoor(node.release, "1",
                   {node.visit.opener, console, node.visit.clock, node.visit.random, node.visit.systemLog},
                   charset);
    // When the marker never came, this is an empty Seen with reached false, which callers must
    // check.
    return console.seen();
}

}  // namespace sky::testing
