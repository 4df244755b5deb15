// Every file the door reads, spoilt in every way a board can spoil it: the
// door plays on or ends through its error trap, at once, with status 0, and
// writes nothing it should not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <thread>

#include "faults/fault_kit.hpp"
#include "players/player_record.hpp"

namespace sky::testing::faults {
namespace {

// The 28 cases, four inputs by seven ways to spoil them, are dealt out to this many threads by
// index: thread 1 runs cases 1, 5, 9 and so on up to 25.
constexpr int casesAtOnce = 4;
constexpr std::size_t hugeLine = 100000;

// The first four change what the file holds and leave a regular file; the last three put something
// else in its place. place and runCase both depend on that split, so a new kind has to be sorted
// into one of the two groups in each.
enum class Spoil { Truncated, LongLine, NulBytes, Noise, Directory, Fifo, SymlinkLoop };

const struct {
    Spoil spoil;
    const char* name;
} spoils[] = {
    {Spoil::Truncated, "truncated"},        {Spoil::LongLine, "an over-long line"},
    {Spoil::NulBytes, "NUL bytes"},         {Spoil::Noise, "binary noise"},
    {Spoil::Directory, "a directory"},      {Spoil::Fifo, "a FIFO"},
    {Spoil::SymlinkLoop, "a symlink loop"},
};

// Has to stand above inputs, whose drop file and player file are built from it when the program
// starts: objects of one source file are initialised in the order they are written.
const Caller caller = callerNumber(5);

// A player file of three callers, the visiting one in the middle.
std::string playerFile() {
    // With a stranger's record on either side, othersKept can see a write that lands too early as
    // well as one that runs on too far.
    return playerRecords({callerNumber(1), caller, callerNumber(2)});
}

const struct {
    const char* name;
    std::string sound;
} inputs[] = {
    {"INFO.1", dropFileFor(caller)},
    {"SKYHOL.DEF", configurationText()},
    {"SKYHOL.DAT", playerFile()},
    {"INTRO1.ANS", "\x1b[2J\x1b[1;33mSKY HOLLOW\r\nline two\r\nline three\r\n"},
};

// The sound text must not be empty, since size() - 1 would wrap round to a huge number. The result
// depends only on the arguments and the state of the generator, so a seed brings the same damage
// back.
std::string spoilt(const std::string& sound, Spoil spoil, std::mt19937& random) {
    const auto upTo = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n)(random);
    };
    std::string text = sound;
    switch (spoil) {
        case Spoil::Truncated:
            // upTo includes its upper end, so ten bytes are cut to between zero and nine: at least
            // one is lost, and the file may end up empty.
            return text.substr(0, upTo(text.size() - 1));
        case Spoil::LongLine:
            return text.insert(upTo(text.size()), std::string(hugeLine, 'X'));
        case Spoil::NulBytes:
            // One to nine draws; the same place can come up twice, so fewer NULs may result. The
            // length stays as it was.
            for (std::size_t i = 0, n = 1 + upTo(8); i < n; ++i) {
                text[upTo(text.size() - 1)] = '\0';
            }
            return text;
        case Spoil::Noise:
            // The size is drawn anew, from 1 to 4097 bytes or to one more than a longer sound
            // text, and then every byte is overwritten.
            text.resize(1 + upTo(std::max<std::size_t>(4096, text.size())));
            for (char& c : text) {
                c = static_cast<char>(upTo(255));
            }
            return text;
        default:
            return text;
    }
}

// The drop file's port and FOSSIL lines choose the caller's line: spoilt,
// they send the door to a serial port or the local keyboard, where no
// caller of this test waits. Its other lines are spoilt one by one.
constexpr std::size_t portLine = 8;
// Counted from zero, as an index into the split lines: this is the twelfth line of the file.
constexpr std::size_t fossilLine = 11;

std::string spoiltDropFile(const std::string& sound, Spoil spoil, std::mt19937& random) {
    if (spoil == Spoil::Truncated) {
        return spoilt(sound, spoil, random);  // short of its fourteen lines
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = sound.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(sound.substr(at, end - at));
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Each line but the two kept ones has one chance in three, so several may be spoilt in one
        // run, or none.
        if (i != portLine && i != fossilLine && std::uniform_int_distribution<int>(0, 2)(random) == 0) {
            // The added space gives an empty line one byte, which spoilt needs.
            line = spoilt(line + " ", spoil, random);
            // Noise can contain line ends of its own. Left in, they would push the later lines
            // down, and the port and FOSSIL lines would no longer be where the door looks for
            // them.
            std::erase_if(line, [](char c) { return c == '\r' || c == '\n'; });
        }
        text += line + "\r\n";
    }
    return text;
}

void place(const Folder& node, const std::string& name, const std::string& sound, Spoil spoil,
           std::mt19937& random) {
    const std::string path = node.at(name);
    // The name has to be free first: mkfifo and create_symlink fail on one that exists. Removing a
    // file that is not there is no error.
    std::filesystem::remove(path);
    if (spoil == Spoil::Directory) {
        std::filesystem::create_directory(path);
    } else if (spoil == Spoil::Fifo) {
        ::mkfifo(path.c_str(), 0600);
    } else if (spoil == Spoil::SymlinkLoop) {
        // The link's target is its own name in the same directory, so following it never arrives
        // anywhere.
        std::filesystem::create_symlink(name, path);
    } else if (name.starts_with("INFO.")) {
        node.write(name, spoiltDropFile(sound, spoil, random));
    } else {
        node.write(name, spoilt(sound, spoil, random));
    }
}

// The caller takes whatever the door offers: the MORE prompt, the menu
// (once I, then R), the OLE MAN and the pauses, until the door ends.
Ending playAlong(const Program& program, const std::string& dir) {
    DoorProcess door(program.path, {"1"}, dir);
    std::size_t from = 0;
    // Prompts and answers pair up by index. The menu is matched by its first letters only, because
    // the choices after them differ between menus.
    const std::vector<std::string> prompts{" MORE ", "(I,J", "(A,Q,L) ", "\xDB\xB2\xB1\xB0"};
    const std::vector<std::string> answers{"\r", "I", "L", "\r"};
    bool leaving = false;
    // The limit stops a door that keeps asking the same question from holding the test for ever.
    for (int step = 0; step < 100; ++step) {
        const int which = door.waitForAny(prompts, from);
        if (which < 0) {
            break;
        }
        std::string keys = answers[static_cast<std::size_t>(which)];
        if (which == 1) {
            keys = leaving ? "R" : "I";
            leaving = true;
        }
        try {
            // A key that cannot be delivered only ends the conversation; the status and output are
            // still collected and judged.
            door.type(keys);
        } catch (const std::runtime_error&) {
            break;
        }
    }
    Ending ending;
    ending.status = door.wait();
    ending.output = door.output();
    return ending;
}

// lstat looks at the link itself; stat would follow the loop and fail. A missing file is of no
// kind and gives false.
bool sameKind(const std::string& path, Spoil spoil) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return false;
    }
    switch (spoil) {
        case Spoil::Directory:
            return S_ISDIR(info.st_mode);
        case Spoil::Fifo:
            return S_ISFIFO(info.st_mode);
        case Spoil::SymlinkLoop:
            return S_ISLNK(info.st_mode);
        default:
            return S_ISREG(info.st_mode);
    }
}

// The whole records that were not the caller's, as they were.
bool othersKept(const std::string& before, const std::string& after) {
    const std::string mine = players::fieldText(caller.name(), players::nameWidth);
    // Only whole records count, compared at the same offset. If truncation leaves two and a half
    // records, the first two are checked and the rest is ignored; with less than one record there
    // is nothing to check.
    for (std::size_t at = 0; at + players::recordSize <= before.size(); at += players::recordSize) {
        if (before.compare(at, players::nameWidth, mine) != 0 &&
            after.compare(at, players::recordSize, before, at, players::recordSize) != 0) {
            return false;
        }
    }
    return true;
}

// Returns an empty string when the case passes, otherwise the first fault found.
std::string runCase(const Program& program, std::size_t input, Spoil spoil, std::uint32_t seed) {
    std::mt19937 random(seed);
    ScratchDirectory root;
    // The node lies one level down, so that a file written beside it shows up in the listing of
    // root.
    std::filesystem::create_directory(root.at("node"));
    const Folder node(root.at("node"));
    prepareNode(node, 1, caller);
    node.write("SKYHOL.DAT", playerFile());
    place(node, inputs[input].name, inputs[input].sound, spoil, random);
    const std::string spoiltFile = inputs[input].name;
    const bool regular = spoil != Spoil::Directory && spoil != Spoil::Fifo && spoil != Spoil::SymlinkLoop;
    // Reading a FIFO that nobody writes to would block the test itself, so only regular files are
    // read back.
    const std::string before = regular ? node.read(spoiltFile) : "";
    const std::vector<std::string> namesBefore = node.names();
    const bool dropReadable = regular || spoiltFile != "INFO.1";
    const std::string dropBefore = dropReadable ? node.read("INFO.1") : "";

    const Ending ending = playAlong(program, node.path());
    if (ending.status != 0) {
        return ending.status < 0 ? "the door hung" : "the door ended with " + std::to_string(ending.status);
    }
    const std::string log = node.read("NODE1.LOG");
    const bool trapped = log.find(" ERROR ") != std::string::npos ||
                         ending.output.find("Please notify SYSOP: Pgm failure in ") != std::string::npos;
    // A trap that cannot write its log ends at once, as when the game
    // directory named is unusable: then nothing may have been written.
    const bool untouched =
        node.names() == namesBefore && (!dropReadable || node.read("INFO.1") == dropBefore);
    if (!ending.farewell() && !trapped && !untouched) {
        return "the door ended neither in order nor through its trap";
    }
    if (root.names() != std::vector<std::string>{"node"}) {
        return "a file was written outside the node's directory";
    }
    const std::set<std::string> written{"INFO.1",    "SKYHOL.DEF", "INTRO1.ANS", "SKYHOL.DAT",
                                        "NODE1.LOG", "SKYHOL.ERR", "SYSOP.LOG",  "SKYHOL.LCK"};
    const std::array gameFiles{"NODE1.LOG", "SKYHOL.ERR", "SYSOP.LOG", "SKYHOL.DAT", "SKYHOL.LCK"};
    for (const std::string& name : node.names()) {
        // The game's files take the configured directory as a plain prefix.
        const bool prefixed = spoiltFile == "SKYHOL.DEF" &&
                              std::any_of(gameFiles.begin(), gameFiles.end(),
                                          [&name](const char* file) { return name.ends_with(file); });
        if (written.count(name) == 0 && !prefixed && !(name.starts_with("MAIL") && name.ends_with(".DAT"))) {
            return "a file no visit writes: " + name;
        }
        if (name.ends_with(".LOG") || name.ends_with(".ERR")) {
            if (const std::string text = node.read(name); !text.empty() && !text.ends_with("\r\n")) {
                return name + " ends inside a line";
            }
        }
    }
    // A spoilt file is the door's to rewrite only when it is a regular one;
    // an empty one may be deleted, as a missing file.
    const bool gone =
        !std::filesystem::is_symlink(node.at(spoiltFile)) && !std::filesystem::exists(node.at(spoiltFile));
    // A file may be gone only if it was regular and already empty, as after a truncation to
    // nothing. In every other case it must still be there and of the kind that was placed.
    if (gone ? !(regular && before.empty()) : !sameKind(node.at(spoiltFile), spoil)) {
        return spoiltFile + " was replaced";
    }
    // The configuration and the intro screen are only ever read by the door, so they must match
    // byte for byte. The drop file and the player file may be rewritten.
    if (regular && !gone && (spoiltFile == "SKYHOL.DEF" || spoiltFile == "INTRO1.ANS") &&
        node.read(spoiltFile) != before) {
        return spoiltFile + " was written";
    }
    if (regular && spoiltFile == "SKYHOL.DAT" && !othersKept(before, node.read(spoiltFile))) {
        return "another caller's record was changed";
    }
    return {};
}

TEST(BadFiles, EveryInputSpoiltEndsSoundlyOrThroughTheTrapNeverHangsOrCrashes) {
    const std::uint32_t seed = testSeed();
    struct Run {
        std::size_t input;
        std::size_t spoil;
        std::string fault;
    };
    // Filled completely before a thread starts, so the elements never move, and each thread writes
    // only the faults of its own cases. That is why no lock is needed.
    std::vector<Run> runs;
    for (std::size_t input = 0; input < std::size(inputs); ++input) {
        for (std::size_t spoil = 0; spoil < std::size(spoils); ++spoil) {
            runs.push_back({input, spoil, {}});
        }
    }
    std::vector<std::thread> running;
    for (int lane = 0; lane < casesAtOnce; ++lane) {
        running.emplace_back([&runs, seed, lane] {
            for (std::size_t i = static_cast<std::size_t>(lane); i < runs.size(); i += casesAtOnce) {
                // Each case runs against one program, not all of them: with two, the even cases
                // would go to the first and the odd ones to the second.
                const Program& program = programs()[i % programs().size()];
                // Adding the index gives each case its own random sequence, whichever thread runs
                // it and in whatever order.
                runs[i].fault = runCase(program, runs[i].input, spoils[runs[i].spoil].spoil,
                                        seed + static_cast<std::uint32_t>(i));
                if (!runs[i].fault.empty()) {
                    runs[i].fault = std::string(program.release) + ": " + runs[i].fault;
                }
            }
        });
    }
    for (std::thread& thread : running) {
        thread.join();
    }
    // The faults are reported here, after the join, so one bad case does not hide the others.
    for (const Run& run : runs) {
        EXPECT_EQ(run.fault, "") << inputs[run.input].name << " as " << spoils[run.spoil].name
                                 << seedNote(seed);
    }
}

}  // namespace
}  // namespace sky::testing::faults
