// skyhol-node with a stand-in door that tells what it was handed: the node
// it takes and its lock, the drop file it writes from a template or the
// host's it keeps, what it leaves behind, and what the caller, standard
// error and the system log get when there is no visit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "doubles/visit.hpp"
#include "end_to_end/door_process.hpp"
#include "end_to_end/front_end.hpp"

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

// A lock the test holds on a node, as another visit would.
class HeldNode {
public:
    // The lock belongs to the open file, and a forked child shares it. O_CLOEXEC drops the child's
    // copy at exec; without it the wrapper under test would itself keep the node locked. LOCK_NB
    // makes a lock already taken fail the check instead of hanging the test.
    explicit HeldNode(const std::string& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) {
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0) << path;
    }
    // Closing the descriptor gives up the lock but leaves the file, so a test that lists the
    // directory has to expect its name.
    ~HeldNode() { ::close(fd_); }
    HeldNode(const HeldNode&) = delete;
    HeldNode& operator=(const HeldNode&) = delete;

private:
    int fd_;
};

// One run of the wrapper, its standard input and output one end of a
// connection as inetd hands it over, its standard error a pipe of its own,
// and a terminal it was started from, as a sysop starts a server at his.
class WrapperRun {
public:
    // When a descriptor cannot be made, it returns with pid_ still -1: status() then gives -1 at
    // once and the destructor has no process to kill.
    WrapperRun(const std::vector<std::string>& options, const std::string& binDir, mode_t mask = 022) {
        int connection[2];
        int errors[2];
        int terminal = -1;
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, connection) != 0 ||
            ::pipe2(errors, O_CLOEXEC) != 0 ||
            ::openpty(&terminal_, &terminal, nullptr, nullptr, nullptr) != 0) {
            return;
        }
        std::vector<std::string> words = {SKY_NODE_WRAPPER};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv;
        // argv points into the strings of `words`, so `words` must not change or go away before
        // the exec.
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        std::string path = "PATH=" + binDir + ":/usr/bin:/bin";
        char* envp[] = {path.data(), nullptr};
        pid_ = ::fork();
        // The order matters: setsid makes the child a session leader without a terminal, which
        // TIOCSCTTY needs to give it one. The dup2 copies lose close-on-exec, so just 0, 1 and 2
        // of these pipes and sockets outlive the exec. Status 127 means that the wrapper could not
        // be started.
        if (pid_ == 0) {
            ::umask(mask);
            ::setsid();
            ::ioctl(terminal, TIOCSCTTY, 0);
            ::close(terminal);
            ::close(terminal_);
            ::dup2(connection[1], 0);
            ::dup2(connection[1], 1);
            ::dup2(errors[1], 2);
            ::execve(argv[0], argv.data(), envp);
            ::_exit(127);
        }
        ::close(connection[1]);
        ::close(errors[1]);
        ::close(terminal);
        // With the child's ends closed on this side, a read meets the end of the stream once the
        // wrapper and whatever it started have let go of theirs.
        line.adopt(connection[0]);
        errors_ = errors[0];
    }
    ~WrapperRun() {
        // waitpid gives 0 while the wrapper still runs, as after a failed assertion or a status()
        // that ran out of patience; it is then killed and reaped. If it has ended, this same call
        // reaps it.
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        // The terminal's master end is kept until here, since closing it earlier would hang up the
        // wrapper's controlling terminal in the middle of a run.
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

// The members are built in the order declared, so `scratch` has to come first: the paths below are
// made from it. `lord` is a directory of its own inside it, which keeps the log, the scripts and
// the door's reports out of namesIn(lord).
struct NodeWrapper : ::testing::Test {
    NodeDirectory scratch;
    std::string lord = scratch.path() + "/lord";
    std::string bin = scratch.path() + "/bin";
    std::string door = scratch.path() + "/door.sh";
    std::string templateFile = scratch.path() + "/guest.tpl";

    void SetUp() override {
        fs::create_directory(lord);
        fs::create_directory(bin);
        // The system log, as the sysop would read it.
        writeFile(bin + "/logger", "#!/bin/sh\nprintf '%s\\n' \"$*\" >>'" + scratch.path() + "/syslog'\n");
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
                  "  flock -n skyhol-node.$n.lock true && echo 'lock free' || echo 'lock held'\n"
                  "} >../seen.$n\n"
                  "cp INFO.$n ../drop.$n\n"
                  "printf 'door on node %s\\r\\n' \"$n\"\n"
                  "IFS= read -r line\n"
                  "printf 'got %s\\n' \"$line\"\n");
        // Both are started as programs and need the execute bit.
        for (const std::string& script : {bin + "/logger", door}) {
            ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
        }
        writeFile(templateFile, crLf(templateLines));
    }

    std::vector<std::string> options(std::vector<std::string> more = {}) const {
        std::vector<std::string> all = {"--lord-dir=" + lord, "--door=" + door};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    std::string syslog() const { return readFile(scratch.path() + "/syslog"); }
    std::string seen(int node) const { return readFile(scratch.path() + "/seen." + std::to_string(node)); }
    // The door's own copy, taken during the visit, since the wrapper removes the drop file it
    // wrote when the visit ends.
    std::string dropped(int node) const { return readFile(scratch.path() + "/drop." + std::to_string(node)); }

    // A visit to the stand-in door on `node`: one line there and back.
    void visit(WrapperRun& run, int node) {
        const std::string greeting = "door on node " + std::to_string(node) + "\r\n";
        // A failed ASSERT leaves this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well. status() has to come before standardError(), which is meant for a
        // wrapper that has ended.
        ASSERT_TRUE(run.line.waitFor(greeting)) << run.line.output();
        run.line.type("hello\r\n");
        ASSERT_TRUE(run.line.waitFor("got hello")) << run.line.output();
        EXPECT_EQ(run.status(), 0) << run.line.output();
        EXPECT_EQ(run.standardError(), "");
    }
};

TEST_F(NodeWrapper, TheDoorRunsInLordsDirectoryOnTheLineWithTheNodeLockedAndNothingIsLeft) {
    WrapperRun run(options({"--template=" + templateFile}), bin);
    ASSERT_NO_FATAL_FAILURE(visit(run, 1));
    // rfind from position 0 can match only at the start, so this is a test for a prefix: without
    // --telnet no byte comes before the door's.
    EXPECT_EQ(run.line.output().rfind("door on node 1", 0), 0u) << "the door speaks first";
    // WrapperRun gave the wrapper both a pipe for standard error and a controlling terminal, so
    // "/dev/null" and "no terminal" show that the wrapper took them away from the door.
    EXPECT_EQ(seen(1), "arguments 1\ncwd " + lord + "\nstderr /dev/null\nno terminal\nmode 640\nlock held\n");
    EXPECT_EQ(dropped(1), droppedFrom(templateLines));
    // Neither the drop file nor the lock file outlives the visit.
    EXPECT_EQ(namesIn(lord), std::set<std::string>{});
    EXPECT_NE(syslog().find("-p user.info -- node 1: door.sh starts"), std::string::npos) << syslog();
    EXPECT_NE(syslog().find("-p user.info -- node 1: the visit has ended"), std::string::npos) << syslog();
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

TEST_F(NodeWrapper, ANodeInUseIsPassedOverAndACrashedVisitsNodeTakenOver) {
    // Node 1 in use by another visit; node 2 has a drop file that is not the
    // wrapper's (a local logon, LORD's own node); node 3 was left by a
    // wrapper that crashed.
    HeldNode held(lord + "/skyhol-node.1.lock");
    // In lower case on purpose: a drop file counts for its node however its name is spelt. No lock
    // file lies beside it, which sets it apart from node 3.
    writeFile(lord + "/info.2", "theirs");
    // A lock file that nobody has locked marks the drop file beside it as a wrapper's leftover, so
    // node 3 may be taken and its stale files replaced.
    writeFile(lord + "/skyhol-node.3.lock", "");
    writeFile(lord + "/INFO.3", "stale");
    writeFile(lord + "/INFO.3.new", "stale");
    WrapperRun run(options({"--template=" + templateFile, "--nodes=3"}), bin);
    ASSERT_NO_FATAL_FAILURE(visit(run, 3));
    EXPECT_EQ(dropped(3), droppedFrom(templateLines));
    // All of node 3's files are gone, the stale INFO.3.new too, while the files of the two nodes
    // passed over remain.
    EXPECT_EQ(namesIn(lord), (std::set<std::string>{"info.2", "skyhol-node.1.lock"}));
    EXPECT_EQ(readFile(lord + "/info.2"), "theirs");
}

TEST_F(NodeWrapper, WithEveryNodeInUseTheCallerAndTheSysopAreToldAndNothingIsWritten) {
    HeldNode one(lord + "/skyhol-node.1.lock");
    writeFile(lord + "/INFO.2", "theirs");
    WrapperRun run(options({"--template=" + templateFile, "--nodes=1-2"}), bin);
    ASSERT_TRUE(run.line.waitFor("All nodes are busy, try again later.\r\n")) << run.line.output();
    run.stopSending();
    // The same status as for a single busy node below, and different from the 64 and 78 of a bad
    // command line or setting.
    EXPECT_EQ(run.status(), 75);
    EXPECT_EQ(run.line.output(), "All nodes are busy, try again later.\r\n");
    EXPECT_EQ(run.standardError(), "");
    // No lock file for node 2 either: looking at a node and passing it over leaves no trace.
    EXPECT_EQ(namesIn(lord), (std::set<std::string>{"INFO.2", "skyhol-node.1.lock"}));
    EXPECT_NE(syslog().find("-p user.warning -- all nodes 1 to 2 are busy (drop files of others on nodes 2)"),
              std::string::npos)
        << syslog();
}

TEST_F(NodeWrapper, WithTheHostsDropFileTheNodeIsTheHostsAndItsFileStays) {
    // The ninth line is "2" and the twelfth empty, unlike what the wrapper puts there in a file
    // made from a template, so rewriting the host's file would show.
    const std::string host = crLf({"9", "3", "RIP YES", "FAIRY NO", "40", "Host", "BOB", "RAY", "2", "19200",
                                   "19200", "", "ONLINE", "NORMAL"});
    writeFile(lord + "/INFO.3", host);
    {
        WrapperRun run(options({"--node=3"}), bin);
        ASSERT_NO_FATAL_FAILURE(visit(run, 3));
        EXPECT_EQ(dropped(3), host) << "the host's lines as it wrote them";
        EXPECT_NE(seen(3).find("lock held"), std::string::npos);
        // The wrapper's lock file goes, the host's drop file stays. The block then ends this run
        // before the test takes the lock itself.
        EXPECT_EQ(namesIn(lord), std::set<std::string>{"INFO.3"});
        EXPECT_EQ(readFile(lord + "/INFO.3"), host);
    }
    HeldNode held(lord + "/skyhol-node.3.lock");
    WrapperRun busy(options({"--node=3"}), bin);
    ASSERT_TRUE(busy.line.waitFor("Node 3 is busy, try again later.\r\n")) << busy.line.output();
    busy.stopSending();
    EXPECT_EQ(busy.status(), 75);
    EXPECT_EQ(readFile(lord + "/INFO.3"), host);
}

TEST_F(NodeWrapper, TheTelnetOptionOffersCharacterModeBeforeTheDoorSpeaks) {
    WrapperRun run(options({"--template=" + templateFile, "--telnet"}), bin);
    ASSERT_NO_FATAL_FAILURE(visit(run, 1));
    // The six bytes must be the very first and the greeting must follow directly, so a late offer
    // or a byte in between fails.
    EXPECT_EQ(run.line.output().rfind(iacOffer + "door on node 1\r\n", 0), 0u) << run.line.output();
}

TEST_F(NodeWrapper, StoppingTheWrapperStopsTheDoorAndStillClearsTheNode) {
    WrapperRun run(options({"--template=" + templateFile}), bin);
    // Waiting for the greeting makes sure that the door is running, about to read its line, when
    // the signal comes.
    ASSERT_TRUE(run.line.waitFor("door on node 1\r\n")) << run.line.output();
    ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
    // status() gives 143 both for a wrapper that exits with 143 and for one killed by the signal
    // itself; the emptied directory and the log line below tell the two apart.
    EXPECT_EQ(run.status(), 128 + SIGTERM) << "the door's own end, as the board's stop gave it";
    EXPECT_EQ(namesIn(lord), std::set<std::string>{});
    EXPECT_NE(syslog().find("-p user.warning -- node 1: door.sh ended with status 143"), std::string::npos)
        << syslog();
}

TEST_F(NodeWrapper, ABadCommandLineOrSettingEndsWithoutAVisitAndNothingOnStandardError) {
    // Thirteen lines, one short of a drop file.
    writeFile(scratch.path() + "/short.tpl",
              crLf(std::vector<std::string>(templateLines.begin(), templateLines.begin() + 13)));
    const std::string sorry = "SKY HOLLOW cannot be played at the moment, sorry.\r\n";
    // With 64 the caller is told which option is wrong; with 78 he gets only the apology and the
    // reason goes to the log. "--nodes" and "01" as two words are reported as --nodes=01, like the
    // form with an equals sign.
    const struct {
        std::vector<std::string> options;
        int status;
        std::string told;  // to the caller
        std::string logged;
    } cases[] = {
        {options({"--nodes=0"}), 64, "--nodes=0 is not a range", "bad command line: --nodes=0"},
        {options({"--nodes=3-2"}), 64, "--nodes=3-2 is not a range", "bad command line: --nodes=3-2"},
        {options({"--nodes", "01"}), 64, "--nodes=01 is not a range", "bad command line: --nodes=01"},
        {options({"--node=x"}), 64, "--node=x is not a node", "bad command line: --node=x"},
        {options({"--node=2", "--template=" + templateFile}), 64, "not a template", "--node uses"},
        {options({"--telnet=yes"}), 64, "--telnet takes no value", "--telnet takes no value"},
        {options({"--lord"}), 64, "unknown option --lord", "unknown option --lord"},
        {options({"--template"}), 64, "--template needs a value", "--template needs a value"},
        {{"--door=" + door, "--lord-dir=" + scratch.path() + "/none"}, 78, sorry, "LORD's directory"},
        {{"--door=" + scratch.path() + "/none", "--lord-dir=" + lord},
         78,
         sorry,
         "door program cannot be found"},
        {options({"--template=" + scratch.path() + "/none"}), 78, sorry, "cannot be read"},
        {options({"--template=" + scratch.path() + "/short.tpl"}), 78, sorry, "fewer than fourteen lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.back());
        fs::remove(scratch.path() + "/syslog");
        WrapperRun run(c.options, bin);
        ASSERT_TRUE(run.line.waitFor("\r\n")) << run.line.output();
        run.stopSending();
        EXPECT_EQ(run.status(), c.status) << run.line.output();
        EXPECT_NE(run.line.output().find(c.told), std::string::npos) << run.line.output();
        EXPECT_EQ(run.standardError(), "");
        EXPECT_NE(syslog().find("-p user.err -- "), std::string::npos) << syslog();
        EXPECT_NE(syslog().find(c.logged), std::string::npos) << syslog();
        EXPECT_EQ(namesIn(lord), std::set<std::string>{});
    }
}

TEST(NodeWrapperScript, IsCleanForShellcheckAsAPosixShellScript) {
    const Tools tools = findTools({"shellcheck"});
    SKY_NEEDS(tools.missing);
    // "style" is shellcheck's lowest severity, so even its mildest remark makes the status
    // non-zero and fails the test.
    Child shellcheck({tools["shellcheck"], "--shell=sh", "--severity=style", SKY_NODE_WRAPPER},
                     Child::Through::Output);
    ASSERT_TRUE(shellcheck.ended(60s));
    EXPECT_EQ(shellcheck.status(), 0) << shellcheck.stream.output();
}

}  // namespace
}  // namespace sky::testing
