// skyhol-node with a stand-in door that tells what it was handed: the node
// it claims in SKYHOL.LCK, the drop file it writes from a template or the
// host's it keeps, what it leaves behind, what the caller and standard error
// get when there is no visit, and, with /dev/log of a private mount
// namespace's own, what the system log is told of who called.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "base/node_lock_file.hpp"
#include "base/texts.hpp"
#include "doubles/visit.hpp"
#include "end_to_end/door_process.hpp"
#include "end_to_end/front_end.hpp"
#include "end_to_end/own_dev.hpp"
#include "end_to_end/private_mounts.hpp"

namespace sky::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string iacOffer = "\xff\xfb\x01\xff\xfb\x03";  // IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD

// Ends every line with CR LF, the last one too; an empty list gives an empty text.
std::string crLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Index 8 ("0") and index 11 ("") are the two entries droppedFrom replaces; the others have to
// reach the door as they stand. Tests also spoil index 5, so keep the positions when changing the
// words.
const std::vector<std::string> templateLines = {"5",   "3", "NO RIP", "FAIRY NO", "25", "Tester", "ANN",
                                                "LEE", "0", "2400",   "2400",     "",   "ONLINE", "NORMAL"};

// What the door finds when the wrapper writes the drop file from a template
// of those lines.
std::string droppedFrom(std::vector<std::string> lines) {
    // Cuts whatever follows the fourteenth line, so a longer template is expected to come out as
    // fourteen lines.
    lines.resize(14);
    // templateLines holds "0" and "" in these two places, so a wrapper that merely copied the
    // template would not match.
    lines[8] = "1";
    lines[11] = "FOSSIL";
    return crLf(lines);
}

// A set, since directory iteration has no fixed order. Comparing the whole set finds a file left
// behind as well as one that is gone.
std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Another visit's hold on a node in SKYHOL.LCK: another front door's claim,
// or a door playing there.
class HeldNode {
public:
    enum class By : std::uint8_t { FrontDoor, Door };
    HeldNode(const std::string& lockFile, std::int16_t node, By by)
        : lock_(lockFile, by == By::FrontDoor ? VisitLockFile::Use::FrontDoor : VisitLockFile::Use::Node) {
        EXPECT_TRUE(by == By::FrontDoor ? lock_.tryClaimNode(node) : lock_.tryHoldNode(node)) << node;
    }

private:
    VisitLockFile lock_;
};

// The nodes SKYHOL.LCK shows playing, as skyhol-admin sees them.
std::vector<std::int16_t> playing(const std::string& lockFile) {
    return VisitLockFile(lockFile, VisitLockFile::Use::Node).holders().nodes;
}

// One run of the wrapper, its standard input and output one end of a
// connection as inetd hands it over, its standard error a pipe of its own,
// and a terminal it was started from, as a sysop starts a server at his.
class WrapperRun {
public:
    // `prefix`: the words that run the wrapper (an unshare for a /dev of its
    // own); `environment` added to its own.
    WrapperRun(const std::vector<std::string>& options, const std::string& binDir, mode_t mask = 022,
               const std::vector<std::string>& prefix = {}, std::vector<std::string> environment = {}) {
        int connection[2];
        int errors[2];
        int terminal = -1;
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, connection) != 0 ||
            ::pipe2(errors, O_CLOEXEC) != 0 ||
            ::openpty(&terminal_, &terminal, nullptr, nullptr, nullptr) != 0) {
            return;
        }
        std::vector<std::string> words = prefix;
        words.push_back(SKY_NODE_WRAPPER);
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        // A CDPATH once made the wrapper's cd tell the caller where it went.
        environment.insert(environment.end(), {"PATH=" + binDir + ":/usr/bin:/bin", "CDPATH=/"});
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::umask(mask);
            ::setsid();
            ::ioctl(terminal, TIOCSCTTY, 0);
            ::close(terminal);
            ::close(terminal_);
            ::dup2(connection[1], 0);
            ::dup2(connection[1], 1);
            ::dup2(errors[1], 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(connection[1]);
        ::close(errors[1]);
        ::close(terminal);
        line.adopt(connection[0]);
        errors_ = errors[0];
    }
    ~WrapperRun() {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {errors_, terminal_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    WrapperRun(const WrapperRun&) = delete;
    WrapperRun& operator=(const WrapperRun&) = delete;

    // Its exit status once it has ended within `patience`, the line read
    // meanwhile; -1 if it did not.
    int status(std::chrono::seconds patience = 20s) {
        const auto until = std::chrono::steady_clock::now() + patience;
        // Once the process is reaped pid_ is -1, so a second call skips the loop and returns the
        // stored status.
        while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                // A death by signal is told as a shell tells it: SIGTERM, 15, gives 143.
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                // Output may still lie in the connection when the process is gone; it is read now
                // so that line.output() is complete for the checks that follow.
                line.readWhileBusy(50ms, 2s);
                break;
            }
            // Reading while waiting keeps the wrapper from blocking on a full connection. The
            // pause after a read that reports false keeps the loop from spinning.
            if (!line.readSome(50)) {
                ::usleep(20000);
            }
        }
        return status_;
    }
    // What it wrote to standard error; read once it has ended.
    std::string standardError() {
        std::string text;
        // The count bounds the loop even if a process left behind keeps writing to the pipe.
        for (int reads = 0; reads < 20 && readSome(errors_, text, 100); ++reads) {
        }
        return text;
    }
    // The caller is done sending, as a client that closes its side.
    void stopSending() { ::shutdown(line.fd(), SHUT_WR); }
    // Good for kill() only until status() has reaped the process: after that it is -1, and
    // kill(-1, ...) signals every process the test is allowed to reach.
    pid_t pid() const { return pid_; }

    Stream line;

private:
    pid_t pid_ = -1;
    int status_ = -1;
    int errors_ = -1;
    int terminal_ = -1;
};

struct NodeWrapper : ::testing::Test {
    NodeDirectory scratch;
    std::string lord = scratch.path() + "/lord";
    std::string bin = scratch.path() + "/bin";
    std::string door = scratch.path() + "/door.sh";
    std::string templateFile = scratch.path() + "/guest.tpl";

    void SetUp() override {
        fs::create_directory(lord);
        fs::create_directory(bin);
        // The door: tells what it was handed, then answers one line of the
        // caller's.
        writeFile(door,
                  "#!/bin/sh\n"
                  "n=$1\n"
                  "{\n"
                  "  echo \"arguments $*\"\n"
                  "  echo \"cwd $(pwd)\"\n"
                  "  echo \"stderr $(readlink /proc/$$/fd/2)\"\n"
                  "  (exec 3</dev/tty) 2>/dev/null && echo 'a terminal' || echo 'no terminal'\n"
                  "  echo \"mode $(stat -c %a INFO.$n)\"\n"
                  "} >../seen.$n\n"
                  "cp INFO.$n ../drop.$n\n"
                  "printf 'door on node %s\\r\\n' \"$n\"\n"
                  "IFS= read -r line\n"
                  "printf 'got %s\\n' \"$line\"\n");
        ASSERT_EQ(::chmod(door.c_str(), 0755), 0);
        writeFile(templateFile, crLf(templateLines));
    }

    std::vector<std::string> options(std::vector<std::string> more = {}) const {
        std::vector<std::string> all = {"--lord-dir=" + lord, "--door=" + door};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    std::string lockFile() const { return lord + "/SKYHOL.LCK"; }
    std::string seen(int node) const { return readFile(scratch.path() + "/seen." + std::to_string(node)); }
    std::string dropped(int node) const { return readFile(scratch.path() + "/drop." + std::to_string(node)); }

    // A visit to the stand-in door on `node`: one line there and back, the
    // node seen playing meanwhile.
    void visit(WrapperRun& run, int node) {
        const std::string greeting = "door on node " + std::to_string(node) + "\r\n";
        ASSERT_TRUE(run.line.waitFor(greeting)) << run.line.output();
        EXPECT_EQ(playing(lockFile()), std::vector<std::int16_t>{static_cast<std::int16_t>(node)});
        run.line.type("hello\r\n");
        ASSERT_TRUE(run.line.waitFor("got hello")) << run.line.output();
        EXPECT_EQ(run.status(), 0) << run.line.output();
        EXPECT_EQ(run.standardError(), "");
    }
};

TEST_F(NodeWrapper, TheDoorRunsInLordsDirectoryOnTheLineWithTheNodeClaimedAndNothingIsLeft) {
    WrapperRun run(options({"--template=" + templateFile}), bin);
    ASSERT_NO_FATAL_FAILURE(visit(run, 1));
    EXPECT_EQ(run.line.output().rfind("door on node 1", 0), 0u) << "the door speaks first";
    EXPECT_EQ(seen(1), "arguments 1\ncwd " + lord + "\nstderr /dev/null\nno terminal\nmode 640\n");
    EXPECT_EQ(dropped(1), droppedFrom(templateLines));
    // SKYHOL.LCK is the door's own, and stays; no lock file of the wrapper's.
    EXPECT_EQ(namesIn(lord), std::set<std::string>{"SKYHOL.LCK"});
    EXPECT_EQ(playing(lockFile()), std::vector<std::int16_t>{});
}

TEST_F(NodeWrapper, TheCallersCharsetIsHandedToTheDoorAfterTheNodeNumber) {
    const struct {
        std::vector<std::string> options;
        std::string answer;  // to the probe, when there is one
        const char* arguments;
    } cases[] = {
        {{}, "", "arguments 1\n"},
        {{"--utf8"}, "", "arguments 1 --utf8\n"},
        {{"--cp437"}, "", "arguments 1 --cp437\n"},
        {{"--charset=utf8"}, "", "arguments 1 --utf8\n"},
        {{"--charset=auto"}, "\x1b[1;2R", "arguments 1 --utf8\n"},
        {{"--charset=auto"}, "\x1b[1;4R", "arguments 1 --cp437\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "none" : c.options.front() + " " + visibleText(c.answer));
        std::vector<std::string> more = c.options;
        more.push_back("--template=" + templateFile);
        WrapperRun run(options(more), bin);
        if (!c.answer.empty()) {
            ASSERT_TRUE(run.line.waitFor("\x1b[6n")) << run.line.output();
            run.line.type(c.answer);
        }
        ASSERT_NO_FATAL_FAILURE(visit(run, 1));
        EXPECT_EQ(seen(1).rfind(c.arguments, 0), 0u) << seen(1);
        // Without the probe the line is the door's from its first byte.
        EXPECT_EQ(run.line.output().rfind(
                      c.answer.empty() ? "door on node 1" : "\r\xe2\x96\x92\x1b[6n\r\x1b[Kdoor", 0),
                  0u)
            << run.line.output();
    }
}

TEST_F(NodeWrapper, TheDropFileIsTheTemplatesFourteenLinesWithTheCallerOnStandardInputAndOutput) {
    std::vector<std::string> spoilt = templateLines;
    // The CR here and the NUL that the third case puts right after it are both expected to vanish,
    // while the tab stays: "Test\ter".
    spoilt[5] = "Te\rst\ter";
    spoilt.insert(spoilt.end(), {"EXTRA", "LINES"});
    std::string noFinalEnd;
    for (const std::string& line : templateLines) {
        noFinalEnd += line + "\n";
    }
    // Takes off the last LF, so the fourteenth line ends with the file and must still count as a
    // line.
    noFinalEnd.pop_back();
    std::vector<std::string> cleaned = templateLines;
    cleaned[5] = "Test\ter";
    // The modes show that the umask can only take away from 640: 022 and 0 both leave 640, 077
    // leaves 600. The last case compares with the shipped template byte for byte, so that file
    // must itself have CR LF ends and the values the wrapper sets in its ninth and twelfth lines.
    const struct {
        const char* what;
        std::string text;  // empty: the default template
        std::string drop;
        mode_t mask;
        const char* mode;
    } cases[] = {
        {"CR LF lines", crLf(templateLines), droppedFrom(templateLines), 022, "640"},
        {"LF lines, the last without one", noFinalEnd, droppedFrom(templateLines), 077, "600"},
        {"a CR and a NUL inside a line, lines past the fourteenth",
         crLf(spoilt).replace(crLf(spoilt).find("st\t"), 0, std::string(1, '\0')), droppedFrom(cleaned), 0,
         "640"},
        {"the default template, the guest's", "", readFile(SKY_GUEST_TEMPLATE), 022, "640"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(templateFile, c.text);
        // An empty text leaves --template out altogether; the empty file just written is then not
        // used.
        WrapperRun run(options(c.text.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{"--template=" + templateFile}),
                       bin, c.mask);
        ASSERT_NO_FATAL_FAILURE(visit(run, 1));
        EXPECT_EQ(dropped(1), c.drop);
        EXPECT_NE(seen(1).find(std::string("mode ") + c.mode + "\n"), std::string::npos) << seen(1);
    }
    // The guest is no sysop: the demo's sysop would be offered the SysOp menu.
    EXPECT_EQ(readFile(SKY_GUEST_TEMPLATE).find("SYSOP"), std::string::npos);
}

TEST_F(NodeWrapper, ANodeInUseOrWithAnothersDropFileIsPassedOver) {
    // Node 1 claimed by another front door, node 2 with a drop file that is
    // not the wrapper's (a local logon, LORD's own node), node 3 with a door
    // playing, node 4 with a link where its drop file would be: none is
    // taken, nothing is made through the link.
    const HeldNode claimed(lockFile(), 1, HeldNode::By::FrontDoor);
    writeFile(lord + "/info.2", "theirs");
    const HeldNode played(lockFile(), 3, HeldNode::By::Door);
    ASSERT_EQ(::symlink((scratch.path() + "/elsewhere").c_str(), (lord + "/INFO.4").c_str()), 0);
    WrapperRun run(options({"--template=" + templateFile, "--nodes=5"}), bin);
    ASSERT_TRUE(run.line.waitFor("door on node 5\r\n")) << run.line.output();
    EXPECT_EQ(playing(lockFile()), (std::vector<std::int16_t>{3, 5}));
    run.line.type("hello\r\n");
    EXPECT_EQ(run.status(), 0) << run.line.output();
    EXPECT_EQ(dropped(5), droppedFrom(templateLines));
    EXPECT_EQ(namesIn(lord), (std::set<std::string>{"INFO.4", "SKYHOL.LCK", "info.2"}));
    EXPECT_EQ(readFile(lord + "/info.2"), "theirs");
    EXPECT_FALSE(fs::exists(scratch.path() + "/elsewhere"));
}

TEST_F(NodeWrapper, WithEveryNodeInUseTheCallerIsToldAndNothingIsWritten) {
    const HeldNode one(lockFile(), 1, HeldNode::By::FrontDoor);
    writeFile(lord + "/INFO.2", "theirs");
    WrapperRun run(options({"--template=" + templateFile, "--nodes=1-2"}), bin);
    ASSERT_TRUE(run.line.waitFor("All nodes are busy, try again later.\r\n")) << run.line.output();
    run.stopSending();
    EXPECT_EQ(run.status(), 75);
    EXPECT_EQ(run.line.output(), "All nodes are busy, try again later.\r\n");
    EXPECT_EQ(run.standardError(), "");
    EXPECT_EQ(namesIn(lord), (std::set<std::string>{"INFO.2", "SKYHOL.LCK"}));
    EXPECT_EQ(readFile(lord + "/INFO.2"), "theirs");
}

TEST_F(NodeWrapper, WithTheHostsDropFileTheNodeIsTheHostsAndItsFileStays) {
    const std::string host = crLf({"9", "3", "RIP YES", "FAIRY NO", "40", "Host", "BOB", "RAY", "2", "19200",
                                   "19200", "", "ONLINE", "NORMAL"});
    writeFile(lord + "/INFO.3", host);
    {
        WrapperRun run(options({"--node=3"}), bin);
        ASSERT_NO_FATAL_FAILURE(visit(run, 3));
        EXPECT_EQ(dropped(3), host) << "the host's lines as it wrote them";
        EXPECT_EQ(namesIn(lord), (std::set<std::string>{"INFO.3", "SKYHOL.LCK"}));
        EXPECT_EQ(readFile(lord + "/INFO.3"), host);
    }
    for (const HeldNode::By by : {HeldNode::By::FrontDoor, HeldNode::By::Door}) {
        const HeldNode held(lockFile(), 3, by);
        WrapperRun busy(options({"--node=3"}), bin);
        ASSERT_TRUE(busy.line.waitFor("Node 3 is busy, try again later.\r\n")) << busy.line.output();
        busy.stopSending();
        EXPECT_EQ(busy.status(), 75);
        EXPECT_EQ(readFile(lord + "/INFO.3"), host);
    }
}

TEST_F(NodeWrapper, TheTelnetOptionOffersCharacterModeBeforeTheDoorSpeaks) {
    WrapperRun run(options({"--template=" + templateFile, "--telnet"}), bin);
    ASSERT_NO_FATAL_FAILURE(visit(run, 1));
    // The six bytes must be the very first and the greeting must follow directly, so a late offer
    // or a byte in between fails.
    EXPECT_EQ(run.line.output().rfind(iacOffer + "door on node 1\r\n", 0), 0u) << run.line.output();
}

TEST_F(NodeWrapper, StoppingTheWrapperStopsTheDoorAndStillClearsTheNode) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        WrapperRun run(options({"--template=" + templateFile}), bin);
        ASSERT_TRUE(run.line.waitFor("door on node 1\r\n")) << run.line.output();
        ASSERT_EQ(::kill(run.pid(), signal), 0);
        EXPECT_EQ(run.status(), 128 + signal) << "the door's own end, as the board's stop gave it";
        EXPECT_EQ(namesIn(lord), std::set<std::string>{"SKYHOL.LCK"});
        EXPECT_EQ(playing(lockFile()), std::vector<std::int16_t>{});
    }
}

TEST_F(NodeWrapper, ABadCommandLineOrSettingEndsWithoutAVisitAndNothingOnStandardError) {
    writeFile(scratch.path() + "/short.tpl",
              crLf(std::vector<std::string>(templateLines.begin(), templateLines.begin() + 13)));
    const std::string sorry = "SKY HOLLOW cannot be played at the moment, sorry.\r\n";
    // The reasons are the system log's alone: read where it can be recorded.
    SystemLogSocket systemLog(scratch.path() + "/log.sock");
    const bool recorded = privateMountsRefused().empty() && systemLog.bound();
    const std::vector<std::string> ownDev =
        recorded ? withOwnDev(scratch.path() + "/log.sock", scratch.path(), {}) : std::vector<std::string>{};
    const struct {
        std::vector<std::string> options;
        int status;
        std::string told;  // to the caller
        std::string logged;
    } cases[] = {
        {options({"--nodes=0"}), 64, "--nodes=0 is not a range", "bad command line: --nodes=0 is not"},
        {options({"--nodes=3-2"}), 64, "--nodes=3-2 is not a range", "bad command line: --nodes=3-2"},
        {options({"--nodes", "01"}), 64, "--nodes=01 is not a range", "bad command line: --nodes=01"},
        {options({"--node=x"}), 64, "--node=x is not a node", "bad command line: --node=x"},
        {options({"--node=2", "--template=" + templateFile}), 64, "not a template", "--node uses"},
        {options({"--telnet=yes"}), 64, "--telnet takes no value", "--telnet takes no value"},
        {options({"--charset=latin1"}), 64, "--charset=latin1 is not auto", "--charset=latin1 is not auto"},
        {options({"--lord"}), 64, "unknown option --lord", "unknown option --lord"},
        {options({"--template"}), 64, "--template needs a value", "--template needs a value"},
        {{"--door=" + door, "--lord-dir=" + scratch.path() + "/none"}, 78, sorry, "LORD's directory"},
        {{"--door=" + scratch.path() + "/none", "--lord-dir=" + lord},
         78,
         sorry,
         "door program cannot be found"},
        {options({"--template=" + scratch.path() + "/none"}), 78, sorry, "none cannot be read"},
        {options({"--template=" + scratch.path() + "/short.tpl"}), 78, sorry, "fewer than fourteen lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.back());
        WrapperRun run(c.options, bin, 022, ownDev);
        ASSERT_TRUE(run.line.waitFor("\r\n")) << run.line.output();
        run.stopSending();
        EXPECT_EQ(run.status(), c.status) << run.line.output();
        EXPECT_NE(run.line.output().find(c.told), std::string::npos) << run.line.output();
        EXPECT_EQ(run.standardError(), "");
        EXPECT_EQ(namesIn(lord), std::set<std::string>{});
        if (recorded) {
            EXPECT_TRUE(systemLog.waitFor("<27>")) << systemLog.received();
            EXPECT_TRUE(systemLog.waitFor(c.logged)) << systemLog.received();
        }
    }
    SKY_NEEDS(recorded ? std::string() : "the system log's lines unchecked: " + privateMountsRefused());
}

// The system log, a socket of the test's at /dev/log in a mount namespace
// of the wrapper's own: the daemon facility, who called at the start and at
// the end of a visit, and who was turned away.
TEST_F(NodeWrapper, TheSystemLogIsToldWhoCalledAndWhatWentWrong) {
    SKY_NEEDS_PRIVATE_MOUNTS();
    SystemLogSocket systemLog(scratch.path() + "/log.sock");
    ASSERT_TRUE(systemLog.bound());
    const std::vector<std::string> ownDev = withOwnDev(scratch.path() + "/log.sock", scratch.path(), {});
    SKY_NEEDS(std::string(ownDev.empty() ? "missing: unshare, mount or sh" : ""));
    const std::string peer = "SKYHOL_PEER=203.0.113.5 51234";
    // <30> is the daemon facility's info, <28> its warning, <27> its error.
    {
        WrapperRun run(options({"--template=" + templateFile}), bin, 022, ownDev, {peer});
        const pid_t pid = run.pid();
        ASSERT_NO_FATAL_FAILURE(visit(run, 1));
        EXPECT_TRUE(systemLog.waitFor(": node 1: the visit of ANN LEE from 203.0.113.5 port 51234 has ended"))
            << systemLog.received();
        EXPECT_NE(
            systemLog.received().find(" skyhol-node[" + std::to_string(pid) +
                                      "]: node 1: door.sh starts for ANN LEE from 203.0.113.5 port 51234\n"),
            std::string::npos)
            << systemLog.received();
        EXPECT_EQ(systemLog.received().rfind("<30>", 0), 0u) << systemLog.received();
    }
    {
        // A gateway's word that names no port is not taken.
        WrapperRun run(options({"--template=" + templateFile, "--charset=auto"}), bin, 022, ownDev,
                       {"SKYHOL_PEER=203.0.113.5 70000"});
        ASSERT_TRUE(run.line.waitFor("\x1b[6n")) << run.line.output();
        run.line.type("\x1b[3;2R");
        ASSERT_NO_FATAL_FAILURE(visit(run, 1));
        EXPECT_TRUE(
            systemLog.waitFor(": node 1: door.sh starts for ANN LEE from an unknown address, his terminal "
                              "found to show UTF-8\n"))
            << systemLog.received();
    }
    {
        WrapperRun run(options({"--template=" + templateFile}), bin, 022, ownDev, {peer});
        ASSERT_TRUE(run.line.waitFor("door on node 1\r\n")) << run.line.output();
        const HeldNode other(lockFile(), 2, HeldNode::By::FrontDoor);
        WrapperRun turnedAway(options({"--template=" + templateFile, "--nodes=2"}), bin, 022, ownDev,
                              {"SKYHOL_PEER=2001:db8::7 4000"});
        ASSERT_TRUE(turnedAway.line.waitFor("\r\n")) << turnedAway.line.output();
        turnedAway.stopSending();
        EXPECT_EQ(turnedAway.status(), 75);
        EXPECT_TRUE(systemLog.waitFor("<28>"));
        EXPECT_TRUE(systemLog.waitFor(
            ": all nodes 1 to 2 are busy; turned away a caller from 2001:db8::7 port 4000\n"))
            << systemLog.received();
        ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
        EXPECT_EQ(run.status(), 128 + SIGTERM);
        EXPECT_TRUE(systemLog.waitFor(
            ": node 1: door.sh ended with status 143, the visit of ANN LEE from 203.0.113.5 port 51234\n"))
            << systemLog.received();
    }
}

}  // namespace
}  // namespace sky::testing
