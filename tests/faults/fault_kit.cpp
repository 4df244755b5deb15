#include "faults/fault_kit.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "doubles/caller.hpp"
#include "doubles/text_helpers.hpp"
#include "players/player_record.hpp"

namespace sky::testing::faults {

namespace {

constexpr std::size_t dropLines = 14;
// Counted from zero: the fifth line, which dropFileFor fills with "30".
constexpr std::size_t timeLeftLine = 4;
// The heading opens with its own line break, so when mailBlocks cuts at a heading, that "\r\n"
// goes to the block it starts and not to the one before.
const std::string mailHeading = "\r\n `5  ***** YOU are stopped";

bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The drop file as the host wrote it, or as the orderly exit rewrites it:
// the same lines but for the minutes left.
bool isOldOrNewDrop(const std::string& written, const std::string& old) {
    // Equal bytes pass before any line is counted, so a drop file the host itself wrote short or
    // odd is still accepted when left untouched.
    if (written == old) {
        return true;
    }
    const std::vector<std::string> a = linesOf(written);
    const std::vector<std::string> b = linesOf(old);
    // The ending is tested on its own because linesOf returns the same 14 lines whether or not the
    // last one got its "\r\n".
    if (a.size() != dropLines || b.size() != dropLines || !written.ends_with("\r\n")) {
        return false;
    }
    for (std::size_t i = 0; i < dropLines; ++i) {
        // The minutes may be any run of digits, so "30" turned into "27" passes while an empty
        // line fails; the other 13 lines must match exactly.
        if (i == timeLeftLine ? !allDigits(a[i]) : a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// Returns the first fault, or an empty string. An empty file passes, and so does a caller without
// a record; a record without a caller does not.
std::string recordFaults(const std::string& file, const std::vector<Caller>& callers) {
    using players::fieldText;
    // This must come first: the loop reads fixed offsets and relies on each slice being a full
    // record.
    if (file.size() % players::recordSize != 0) {
        return "SKYHOL.DAT holds " + std::to_string(file.size()) + " bytes, not whole records";
    }
    std::set<std::string> seen;
    for (std::size_t at = 0; at < file.size(); at += players::recordSize) {
        const std::string record = file.substr(at, players::recordSize);
        const std::string number = "record " + std::to_string(at / players::recordSize + 1);
        const auto caller = std::find_if(callers.begin(), callers.end(), [&record](const Caller& c) {
            return record.compare(0, 30, fieldText(c.name(), 30)) == 0;
        });
        if (caller == callers.end()) {
            return number + " is nobody's: " + record.substr(0, 30);
        }
        // Account at bytes 30 to 32, date at 33 to 42, handle from 55 for 30 bytes. The date is
        // held to its form only, "01-01-1990" becoming "#-#-#", since visits change it. The bytes
        // between date and handle, and those after the handle, go unchecked.
        if (record.compare(30, 3, fieldText(caller->account, 3)) != 0 ||
            shape(record.substr(33, 10)) != "#-#-#" ||
            record.compare(55, 30, fieldText(caller->handle, 30)) != 0) {
            return number + " of " + caller->name() + " is not whole";
        }
        // insert reports false in its second member when the name was already there, which is how
        // a record added twice shows up.
        if (!seen.insert(caller->name()).second) {
            return number + ": a second record of " + caller->name();
        }
    }
    return {};
}

std::string mailFaults(const std::string& name, const std::string& file, const Whole& whole) {
    for (const std::string& block : mailBlocks(file)) {
        // The learnt set holds shapes, so the block must be folded before the lookup; raw text
        // with its dates and figures would not match.
        if (whole.mailBlocks.count(shape(block)) == 0) {
            return name + " holds a block that is not whole:\n" + block;
        }
    }
    return {};
}

std::string logFaults(const std::string& name, const std::string& file, const Whole& whole) {
    // linesOf would hand back a torn tail as an ordinary line, so the missing "\r\n" has to be
    // caught here.
    if (!file.empty() && !file.ends_with("\r\n")) {
        return name + " ends inside a line";
    }
    for (const std::string& line : linesOf(file)) {
        if (whole.logLines.count(shape(line)) == 0) {
            return name + " has a line no visit writes: \"" + line + "\"";
        }
    }
    return {};
}

bool isLog(const std::string& name) {
    // "NODE" and ".LOG" take 8 characters and can't overlap, so the subtraction can't go below
    // zero. "NODE12.LOG" leaves "12"; "NODE.LOG" leaves nothing, which allDigits refuses.
    return name == "SKYHOL.ERR" || name == "SYSOP.LOG" ||
           (name.starts_with("NODE") && name.ends_with(".LOG") && allDigits(name.substr(4, name.size() - 8)));
}

bool isMail(const std::string& name) {
    return name.starts_with("MAIL") && name.ends_with(".DAT") && name.size() > 8;
}

}  // namespace

const std::vector<Program>& programs() {
    static const std::vector<Program> all{
        {"0.57", SKY_PROGRAM_57},
        {"0.54", SKY_PROGRAM_54},
        {"0.53", SKY_PROGRAM_53},
    };
    return all;
}

namespace {

std::string freshDirectory() {
    // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
    // path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "skyhol-faults-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

}  // namespace

ScratchDirectory::ScratchDirectory() : Folder(freshDirectory()) {}

ScratchDirectory::~ScratchDirectory() {
    // With an error code remove_all reports a failed removal instead of throwing, which would end
    // the process if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path(), ignored);
}

void Folder::write(const std::string& name, const std::string& contents) const {
    std::ofstream out(at(name), std::ios::binary | std::ios::trunc);
    out << contents;
}

void Folder::append(const std::string& name, const std::string& contents) const {
    std::ofstream out(at(name), std::ios::binary | std::ios::app);
    out << contents;
}

// A file that isn't there reads as empty. wholeFilesOf counts on this when it measures the mail
// before the first visit.
std::string Folder::read(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> Folder::names() const {
    std::vector<std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        all.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order; sorting makes faultsIn report the same first fault for
    // the same files.
    std::sort(all.begin(), all.end());
    return all;
}

// Accounts run one ahead of n: 0 gives account "1" and so MAIL1.DAT. Keep n below 999, as the
// account field in a record is three bytes wide.
Caller callerNumber(int n) {
    const std::string digits = std::to_string(n);
    return {"CALLER" + digits, "DOE", "HANDLE" + digits, std::to_string(n + 1)};
}

std::string dropFileFor(const Caller& caller) {
    // The order is the file's format. The array is sized by dropLines, so a line added or removed
    // here must change that constant, and timeLeftLine if the "30" moves.
    const std::string lines[dropLines] = {caller.account, "3",          "NO RIP",    "FAIRY NO", "30",
                                          caller.handle,  caller.first, caller.last, "1",        "38400",
                                          "38400",        "FOSSIL",     "ONLINE",    "NORMAL"};
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

std::string configurationText() {
    return "C:\\LORD\\\r\n\r\nTEST BBS\r\nJane\r\nDoe\r\nYES\r\nNO\r\n\r\n\r\n10\r\n";
}

std::string playerRecords(const std::vector<Caller>& callers) {
    std::string file;
    for (const Caller& c : callers) {
        players::PlayerRecord record;
        record.bbsName = players::fieldText(c.name(), players::nameWidth);
        record.account = players::fieldText(c.account, players::accountWidth);
        // The date must keep the "#-#-#" form, or recordFaults would reject the records made here.
        record.lastPlayed = "01-01-1990";
        record.handle = players::fieldText(c.handle, players::handleWidth);
        const auto bytes = players::encode(record);
        file.append(bytes.data(), bytes.size());
    }
    return file;
}

void prepareNode(const Folder& dir, int node, const Caller& caller) {
    dir.write("INFO." + std::to_string(node), dropFileFor(caller));
    dir.write("SKYHOL.DEF", configurationText());
    dir.write("INTRO1.ANS", "HELLO\r\n");
}

std::vector<Step> stepsOf(VisitKind kind) {
    const std::string& pause = pausePrompt;
    if (kind == VisitKind::Info) {
        return {{" MORE ", "\r"}, {"(I,J", "I"}, {"(A,Q,L) ", "L"}, {pause, "\r"}, {"(I,J", "R"}};
    }
    // "TOMORROW" has no keys: the step only waits for the text, which shows the daily gate was
    // reached before the pause is answered.
    return {{" MORE ", "\r"}, {"(I,J", "J"}, {"TOMORROW", ""}, {pause, "\r"}, {"(I,J", "R"}};
}

bool Ending::farewell() const {
    return output.find("Y'ALL COME BACK SOON NOW!") != std::string::npos;
}

bool Ending::trapped() const {
    return output.find("Please notify SYSOP: Pgm failure in ") != std::string::npos;
}

Ending runVisit(const Program& program, const std::string& dir, int node, VisitKind kind,
                const std::function<bool(int, DoorProcess&)>& afterStep) {
    DoorProcess door(program.path, {std::to_string(node)}, dir);
    // An empty afterStep must be tested for, since calling an empty std::function throws. A false
    // result here skips the whole script, yet the door is still waited for below.
    bool going = !afterStep || afterStep(-1, door);
    std::size_t from = 0;
    const std::vector<Step> steps = stepsOf(kind);
    for (std::size_t i = 0; going && i < steps.size(); ++i) {
        // A prompt that doesn't come ends the script, not the visit: status and output are still
        // collected, so the caller can judge what happened.
        if (door.waitForAny({steps[i].prompt}, from) < 0) {
            break;
        }
        try {
            door.type(steps[i].keys);
        } catch (const std::runtime_error&) {
            break;  // the door is gone
        }
        going = !afterStep || afterStep(static_cast<int>(i), door);
    }
    Ending ending;
    ending.status = door.wait();
    ending.output = door.output();
    return ending;
}

std::string shape(std::string_view text) {
    std::string shaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast matters for bytes above 127, which may be negative as plain char and are not
        // valid arguments for isdigit.
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (!digit) {
            shaped.push_back(text[i]);
        } else if (i == 0 || std::isdigit(static_cast<unsigned char>(text[i - 1])) == 0) {
            // Only the first digit of a run gets here, so "9" and "10" both become "#" and figures
            // of different length keep one shape.
            shaped.push_back('#');
        }
    }
    return shaped;
}

void Whole::add(const Whole& other) {
    mailBlocks.insert(other.mailBlocks.begin(), other.mailBlocks.end());
    logLines.insert(other.logLines.begin(), other.logLines.end());
}

std::vector<std::string> mailBlocks(const std::string& contents) {
    std::vector<std::size_t> starts;
    for (std::size_t at = contents.find(mailHeading); at != std::string::npos;
         at = contents.find(mailHeading, at + 1)) {
        starts.push_back(at);
    }
    // Text ahead of the first heading, or a file without one, becomes a block of its own, so
    // mailFaults gets to see it. With headings at 5 and 90 in 200 bytes, the blocks are 0 to 4, 5
    // to 89 and 90 to 199.
    if (starts.empty() || starts.front() != 0) {
        starts.insert(starts.begin(), 0);
    }
    std::vector<std::string> blocks;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : contents.size();
        // False only for an empty file, which thus has no blocks.
        if (end > starts[i]) {
            blocks.push_back(contents.substr(starts[i], end - starts[i]));
        }
    }
    return blocks;
}

const Whole& wholeFilesOf(const Program& program) {
    static std::mutex guard;
    static std::map<std::string, Whole> learnt;
    {
        // The lock covers the lookup but not the visits, so several programs can be learnt at
        // once. The returned reference outlives the lock because map entries stay in place when
        // others are added, and none is erased or changed.
        const std::lock_guard<std::mutex> lock(guard);
        if (const auto known = learnt.find(program.path); known != learnt.end()) {
            return known->second;
        }
    }
    ScratchDirectory dir;
    const Caller caller = callerNumber(0);
    prepareNode(dir, 1, caller);
    const std::string mail = "MAIL" + caller.account + ".DAT";
    Whole whole;
    // The order counts: the first Info meets a new caller, the second one who has played today,
    // and Journey's gate turns back only such a caller.
    for (const VisitKind kind : {VisitKind::Info, VisitKind::Info, VisitKind::Journey}) {
        // The size beforehand marks where this visit's mail begins, so what is learnt is the added
        // block alone.
        const std::size_t before = dir.read(mail).size();
        dir.write("INFO.1", dropFileFor(caller));
        const Ending ending = runVisit(program, dir.path(), 1, kind);
        if (ending.status != 0 || !ending.farewell()) {
            throw std::runtime_error(std::string("the reference visit of ") + program.release + " failed");
        }
        whole.mailBlocks.insert(shape(dir.read(mail).substr(before)));
    }
    // A drop file cut short: the error trap's block.
    dir.write("INFO.1", dropFileFor(caller).substr(0, 20));
    // Twenty bytes end inside the fourth line, after "FAIRY ", so the minutes and all that follows
    // are gone. The ending is ignored; the node log read next shows whether the trap ran.
    runVisit(program, dir.path(), 1, VisitKind::Info);
    if (dir.read("NODE1.LOG").find(" ERROR 62 ") == std::string::npos) {
        throw std::runtime_error(std::string("the error trap of ") + program.release + " did not speak");
    }
    // Logs are read after the trapped start, so the trap's own lines count as whole too.
    for (const std::string& name : dir.names()) {
        if (isLog(name)) {
            for (const std::string& line : linesOf(dir.read(name))) {
                whole.logLines.insert(shape(line));
            }
        }
    }
    const std::lock_guard<std::mutex> lock(guard);
    // If another thread learnt the same program meanwhile, emplace keeps the earlier entry and
    // first points to that one.
    return learnt.emplace(program.path, std::move(whole)).first->second;
}

Whole learnWholeFiles() {
    std::vector<std::thread> learning;
    for (const Program& program : programs()) {
        learning.emplace_back([&program] { wholeFilesOf(program); });
    }
    // All threads are joined before the results are merged, so the calls below find each program
    // in the cache and run no visits.
    for (std::thread& thread : learning) {
        thread.join();
    }
    Whole all;
    for (const Program& program : programs()) {
        all.add(wholeFilesOf(program));
    }
    return all;
}

// Drop files are checked first, then the directory name by name, and the first fault is returned.
// A missing drop file reads as empty and so fails unless the host's was empty; other expected
// files may be absent.
std::string faultsIn(const Folder& dir, const Whole& whole, const NodeFiles& files) {
    std::set<std::string> expected{"SKYHOL.DEF", "INTRO1.ANS", "SKYHOL.DAT",
                                   "SKYHOL.ERR", "SYSOP.LOG",  "SKYHOL.LCK"};
    for (const auto& [node, drop] : files.drops) {
        const std::string name = "INFO." + std::to_string(node);
        expected.insert({name, "NODE" + std::to_string(node) + ".LOG"});
        if (!isOldOrNewDrop(dir.read(name), drop)) {
            return name + " is neither the old nor the new drop file:\n" + dir.read(name);
        }
    }
    for (const Caller& caller : files.callers) {
        expected.insert("MAIL" + caller.account + ".DAT");
    }
    // A rewrite killed between naming its copy and the rename leaves the
    // copy: "INFO.1." six letters ".tmp".
    const auto isScratchCopy = [&files](const std::string& name) {
        return std::any_of(files.drops.begin(), files.drops.end(), [&name](const auto& drop) {
            const std::string start = "INFO." + std::to_string(drop.first) + ".";
            // For node 1 the start "INFO.1." is 7 long, so the name must have 17 characters. The
            // dot closing the start keeps node 1 from claiming node 12's copies. What a copy holds
            // is not checked.
            return name.size() == start.size() + 6 + 4 && name.starts_with(start) && name.ends_with(".tmp");
        });
    };
    for (const std::string& name : dir.names()) {
        if (isScratchCopy(name)) {
            continue;
        }
        // Anything a test puts here for its own use, such as the full disk's FILLER, must be
        // removed before this check.
        if (expected.count(name) == 0) {
            return "a file no visit leaves: " + name;
        }
        std::string fault;
        if (name == "SKYHOL.DAT") {
            fault = recordFaults(dir.read(name), files.callers);
        } else if (isMail(name)) {
            fault = mailFaults(name, dir.read(name), whole);
        } else if (isLog(name)) {
            fault = logFaults(name, dir.read(name), whole);
        } else if (name == "SKYHOL.LCK" && !dir.read(name).empty()) {
            fault = "SKYHOL.LCK holds bytes; only its locks count";
        }
        if (!fault.empty()) {
            return fault;
        }
    }
    return {};
}

std::uint32_t testSeed() {
    // Set once, so callers throughout the process share one seed. An empty variable counts as
    // unset, and text that doesn't begin with a number gives 0.
    static const std::uint32_t seed = [] {
        if (const char* given = std::getenv("SKY_FAULT_SEED"); given != nullptr && *given != '\0') {
            return static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10));
        }
        return std::random_device{}();
    }();
    return seed;
}

std::string seedNote(std::uint32_t seed) {
    return " [seed " + std::to_string(seed) + "; SKY_FAULT_SEED=" + std::to_string(seed) + " repeats it]";
}

}  // namespace sky::testing::faults
