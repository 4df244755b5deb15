// What the fault tests share: node directories of their own, callers and
// their drop files, scripted visits of the real programs, and the checks that
// every file the door writes is whole after whatever happened to it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "end_to_end/door_process.hpp"

namespace sky::testing::faults {

// The three programs, as built.
struct Program {
    const char* release;
    std::string path;
};
const std::vector<Program>& programs();

// A node's directory, by its path.
class Folder {
public:
    explicit Folder(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    std::string at(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& contents) const;
    void append(const std::string& name, const std::string& contents) const;
    std::string read(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    std::string path_;
};

// A temporary directory, removed with all it holds. Unlike NodeDirectory it
// never becomes the current directory, so many may live in many threads.
class ScratchDirectory : public Folder {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
};

struct Caller {
    std::string first;
    std::string last;
    std::string handle;
    std::string account;
    std::string name() const { return first + " " + last; }
};
// Callers whose texts differ only in their digits, so that one caller's
// lines are the shape of any other's.
Caller callerNumber(int n);

std::string dropFileFor(const Caller& caller);  // a FOSSIL caller on port 1, 30 minutes
std::string configurationText();                // log writing on, files in the node's directory
// SKYHOL.DAT holding one record of each caller, in order, last played long ago.
std::string playerRecords(const std::vector<Caller>& callers);
// A node directory ready for a visit of `caller` on `node`.
void prepareNode(const Folder& dir, int node, const Caller& caller);

// The scripted visits: Info looks at the OLE MAN and leaves him; Journey is
// turned back at the daily gate, so only a caller who played today takes it.
enum class VisitKind { Info, Journey };

struct Step {
    std::string prompt;
    std::string keys;
};
std::vector<Step> stepsOf(VisitKind kind);

struct Ending {
    int status = -1;  // -1: did not end in time
    std::string output;
    bool farewell() const;
    bool trapped() const;  // the error trap spoke to the caller
};

// One visit, prompt by prompt. `afterStep(i)` runs once step i's keys are
// typed (i = -1 right after the start) and may end the door; the script
// stops when it returns false.
Ending runVisit(const Program& program, const std::string& dir, int node, VisitKind kind,
                const std::function<bool(int, DoorProcess&)>& afterStep = {});

// Digit runs as '#': the form of a line whatever its date, time or figures.
std::string shape(std::string_view text);

// What whole files look like: the mail blocks and log lines of visits that
// ran undisturbed, in shape.
struct Whole {
    std::set<std::string> mailBlocks;
    std::set<std::string> logLines;
    void add(const Whole& other);
};
// Learnt once a program from reference visits: a new caller, a caller who
// played today, the daily gate, and a start the error trap ends.
const Whole& wholeFilesOf(const Program& program);
// All three programs learnt side by side; what any of them writes.
Whole learnWholeFiles();

// The faults found in `dir`, or empty. `callers` are those who may have a
// record; `drops` the drop files as the host wrote them, node by node.
struct NodeFiles {
    std::vector<Caller> callers;
    std::vector<std::pair<int, std::string>> drops;
};
std::string faultsIn(const Folder& dir, const Whole& whole, const NodeFiles& files);

// The mail blocks of a mail file, split at their headings.
std::vector<std::string> mailBlocks(const std::string& contents);

// A seed for a test's random cases: SKY_FAULT_SEED when set, else a fresh
// one; every failure message carries it.
std::uint32_t testSeed();
std::string seedNote(std::uint32_t seed);

// Plays every run in a thread of its own, all at once, and waits for all
// of them: the nodes of one directory meet as they can.
template <typename Run, typename Play>
void playAtOnce(std::vector<Run>& runs, const Play& play) {
    std::vector<std::thread> playing;
    for (Run& run : runs) {
        playing.emplace_back([&run, &play] { play(run); });
    }
    for (std::thread& thread : playing) {
        thread.join();
    }
}

}  // namespace sky::testing::faults
