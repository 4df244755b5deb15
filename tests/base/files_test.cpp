#include "base/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/endings.hpp"
#include "base/lock_waiter.hpp"
#include "base/node_lock_file.hpp"
#include "doubles/child_process.hpp"
#include "doubles/text_helpers.hpp"
#include "doubles/visit.hpp"

namespace sky {
namespace {

using sky::testing::isLink;
using sky::testing::NodeDirectory;
using sky::testing::unsupportedInChild;

// One string is refilled for each line, and readLine's false ends the loop, so an empty line
// counts as a line and an empty file gives none.
std::vector<std::string> readAll(const std::string& name) {
    TextReader reader(name);
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

// Turns the outcome into a number that can be compared or sent back from a child. 0 means that no
// ProgramError came; an exception of another type passes through and fails the test.
int errorOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const ProgramError& error) {
        return error.code;
    }
    return 0;
}

std::vector<std::string> entries(const NodeDirectory& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    // The directory gives its entries in no fixed order; sorted, the whole listing can be
    // compared, which also catches scratch files left behind.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TextReader, ALineRunsUpToItsCrAndOnlyAFileWithoutCrEndsLinesAtLf) {
    struct Case {
        const char* name;
        std::string contents;
        std::vector<std::string> lines;
    };
    // A CR ends the line and takes one LF directly after it along, so in "one\r\n\ntwo" the second
    // LF opens the next line. In "a\r\r\nb" the first CR ends "a" and the second ends an empty
    // line. The case with 9000 x's puts the CR far behind the LF: a reader that looked at a short
    // stretch only would take the file for one without CR and split it.
    const Case cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"a bare LF inside a line", "Demo\nKnight\r\n 2\r\n", {"Demo\nKnight", " 2"}},
        {"LF before CR LF", "one\n\r\ntwo\r\n", {"one\n", "two"}},
        {"LF after CR LF", "one\r\n\ntwo\r\n", {"one", "\ntwo"}},
        {"a last line ending in LF", "one\r\ntwo\n", {"one", "two\n"}},
        {"lone CR", "one\rtwo\r", {"one", "two"}},
        {"a lone CR at the end", "one\r\ntwo\r", {"one", "two"}},
        {"CR then CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"no end on the last line", "one\r\ntwo", {"one", "two"}},
        {"no CR at all", "one\ntwo\n\nlast", {"one", "two", "", "last"}},
        {"a CR far behind the first LF",
         "one\ntwo" + std::string(9000, 'x') + "\r\n",
         {"one\ntwo" + std::string(9000, 'x')}},
        {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"blanks kept", "  a  \r\n", {"  a  "}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        NodeDirectory dir;
        dir.write("F.TXT", c.contents);
        EXPECT_EQ(readAll("F.TXT"), c.lines) << c.name;
    }
}

TEST(TextReader, KeepsNulAndBinaryBytes) {
    NodeDirectory dir;
    // The length is given because the text holds a NUL, at which a plain C string would end.
    const std::string binary("a\0b\x1a\xff\x80\x7f", 7);
    dir.write("F.TXT", binary + "\r\nz");
    EXPECT_EQ(readAll("F.TXT"), (std::vector<std::string>{binary, "z"}));
}

TEST(TextReader, KeepsTheStartOfAHugeLineInBoundedMemory) {
    NodeDirectory dir;
    std::string huge(6 * 1024 * 1024, 'x');
    huge[0] = 'A';
    // Marks the last byte that may be kept, so that a cut one byte too early or too late shows in
    // the comparison.
    huge[TextReader::longestLine - 1] = 'Z';
    dir.write("F.TXT", huge + "\r\nnext\r\n");
    TextReader reader("F.TXT");
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line.size(), 32767U);
    EXPECT_EQ(line, huge.substr(0, 32767));
    // The line is 6 MiB long; a small capacity shows that what lies past the limit was dropped
    // while reading, not gathered and then cut. The reader must still skip to the line's real end,
    // or "next" would not follow.
    EXPECT_LT(line.capacity(), 1024U * 1024U);
    EXPECT_EQ(reader.nextLine(), "next");
}

TEST(TextReader, MissingFileAndReadingPastTheEndAreTrapCodes) {
    NodeDirectory dir;
    EXPECT_EQ(errorOf([] { TextReader reader("NONE.TXT"); }), 53);
    dir.write("F.TXT", "only\r\n");
    TextReader reader("F.TXT");
    EXPECT_EQ(reader.nextLine(), "only");
    EXPECT_EQ(errorOf([&] { reader.nextLine(); }), 62);
    // With its length of 3 the name keeps its NUL; passed on as a C string it would have opened a
    // file called A.
    EXPECT_EQ(errorOf([] { TextReader named(std::string("A\0B", 3)); }), 64);
}

TEST(OpenErrors, AMissingFileIs53AndAMissingDirectory76) {
    NodeDirectory dir;
    dir.write("F.TXT", "x");
    struct Case {
        const char* what;
        std::function<void(const std::string&)> operation;
        bool createsAMissingFile;
        bool onlyLooks = false;  // as the open would, making nothing
    };
    const Case cases[] = {
        {"text read", [](const std::string& name) { TextReader reader(name); }, false},
        {"raw read", [](const std::string& name) { RawReader reader(name); }, false},
        {"append", [](const std::string& name) { appendBlock(name, "x\r\n"); }, true},
        {"replace", [](const std::string& name) { replaceFile(name, "x\r\n"); }, true},
        {"file check", [](const std::string& name) { openAndMeasure(name); }, true},
        {"look before a read", [](const std::string& name) { tryOpening(name, FileUse::Read); }, false, true},
        {"look before an append", [](const std::string& name) { tryOpening(name, FileUse::Append); }, true,
         true},
        {"look before an update", [](const std::string& name) { tryOpening(name, FileUse::Update); }, true,
         true},
        {"look before the visit lock", [](const std::string& name) { tryOpening(name, FileUse::ReadOrMake); },
         true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { c.operation("NONE.TXT"); }), c.createsAMissingFile ? 0 : 53) << c.what;
        EXPECT_EQ(dir.exists("NONE.TXT"), c.createsAMissingFile && !c.onlyLooks) << c.what;
        EXPECT_EQ(errorOf([&] { c.operation("nodir/NONE.TXT"); }), 76) << c.what;
        EXPECT_EQ(errorOf([&] { c.operation("F.TXT/NONE.TXT"); }), 76) << c.what;
        std::filesystem::remove("NONE.TXT");
    }
    EXPECT_EQ(entries(dir), std::vector<std::string>{"F.TXT"});
}

TEST(CaseBlindNames, AnAbsentNameFallsBackToOneDifferingInCase) {
    NodeDirectory dir;
    std::filesystem::create_directory("sub");
    dir.write("info.1", "lower\r\n");
    dir.write("sub/Skyhol.Def", "x\r\n");
    EXPECT_EQ(resolveName("INFO.1"), "info.1");
    EXPECT_EQ(resolveName("sub/SKYHOL.DEF"), "sub/Skyhol.Def");
    // With no match in any case the name comes back as written, which is the name a new file would
    // get.
    EXPECT_EQ(resolveName("INFO.2"), "INFO.2");
    EXPECT_EQ(resolveName("nodir/INFO.1"), "nodir/INFO.1");
    // Both spellings exist now, and the exact one wins; the other case is a fallback.
    dir.write("INFO.1", "upper\r\n");
    EXPECT_EQ(resolveName("INFO.1"), "INFO.1");
}

TEST(CaseBlindNames, EveryOperationUsesTheExistingFile) {
    NodeDirectory dir;
    dir.write("info.1", "old\r\n");
    dir.write("node1.log", "a\r\n");
    EXPECT_EQ(readAll("INFO.1"), std::vector<std::string>{"old"});
    EXPECT_EQ(RawReader("INFO.1").length(), 5);
    EXPECT_EQ(openAndMeasure("INFO.1"), 5);
    appendBlock("NODE1.LOG", "b\r\n");
    replaceFile("INFO.1", "new\r\n");
    // No second file in capitals has appeared: appending and replacing went to the existing names,
    // and replacing kept the lower-case spelling.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"info.1", "node1.log"}));
    EXPECT_EQ(dir.read("info.1"), "new\r\n");
    EXPECT_EQ(dir.read("node1.log"), "a\r\nb\r\n");
    removeFile("INFO.1");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"node1.log"});
}

TEST(AppendBlock, AddsAtTheEndAndCreatesTheFile) {
    NodeDirectory dir;
    appendBlock("NODE1.LOG", "first\r\n");
    appendBlock("NODE1.LOG", std::string("sec\0nd\r\n", 8));
    // The first block has 7 bytes and the second 8, its NUL included, so the text expected is 15
    // bytes long.
    EXPECT_EQ(dir.read("NODE1.LOG"), std::string("first\r\nsec\0nd\r\n", 15));
}

// Three processes append 300 blocks each to one file. A block is 8 lines of 42 bytes, 336 in all,
// made of a single letter, so a block cut up by another node's would show as mixed letters or a
// wrong size.
TEST(AppendBlock, BlocksOfNodesAppendingTogetherStayWhole) {
    NodeDirectory dir;
    constexpr int blocksEach = 300;
    const auto blockOf = [](char node) {
        std::string block;
        for (int line = 0; line < 8; ++line) {
            block += std::string(40, node) + "\r\n";
        }
        return block;
    };
    std::vector<pid_t> nodes;
    for (const char node : {'a', 'b', 'c'}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < blocksEach; ++i) {
                appendBlock("SKYHOL.ERR", blockOf(node));
            }
            // Leaves at once, so the child neither goes on with the parent's test nor runs the
            // exit handlers it inherited.
            _exit(0);
        }
        nodes.push_back(pid);
    }
    for (const pid_t pid : nodes) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string all = dir.read("SKYHOL.ERR");
    const std::size_t size = blockOf('a').size();
    ASSERT_EQ(all.size(), 3 * blocksEach * size);
    for (std::size_t at = 0; at < all.size(); at += size) {
        const std::string block = all.substr(at, size);
        // The first letter says whose block it should be: the nodes may take turns in whatever
        // order, but the 336 bytes must come from one of them.
        ASSERT_EQ(block, blockOf(block[0])) << "at byte " << at;
    }
}

// Two ways to run out of room: a file size limit (any user) and a small disk
// of its own (root, in a private mount namespace that vanishes with the
// child), last because it may have to be skipped. `fill` leaves no room, `free` gives it back.
struct FullDisk {
    const char* name;
    // Runs first in the child. It prepares the ground for the other two and may give up there with
    // unsupportedInChild.
    std::function<void()> mount;
    std::function<void()> fill;
    std::function<void()> free;
};

// Reads with the standard library, not with the code under test, and from inside the child, where
// the small disk is mounted.
std::string contentsOf(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

const FullDisk fullDisks[] = {
    {"a file size limit", [] { ::signal(SIGXFSZ, SIG_IGN); },
     [] {
         rlimit limit{};
         ::getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = 200;
         ::setrlimit(RLIMIT_FSIZE, &limit);
     },
     [] {
         rlimit limit{};
         ::getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = limit.rlim_max;
         ::setrlimit(RLIMIT_FSIZE, &limit);
     }},
    {"a full tmpfs",
     [] {
         const char* step = ::unshare(CLONE_NEWNS) != 0 ? "unshare"
                            : ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                                ? "a private /"
                            : ::mount("none", "disk", "tmpfs", 0, "size=64k") != 0 ? "the tmpfs"
                                                                                   : nullptr;
         if (step != nullptr) {
             // Root is told what failed; only another user is told to be root.
             unsupportedInChild(
                 std::string("cannot mount a small tmpfs here: ") + step + ": " + std::strerror(errno) +
                 (::geteuid() == 0 ? (errno == EINVAL ? " (a chroot? bind-mount it onto itself)" : "")
                                   : " (needs root)"));
         }
     },
     [] {
         std::ofstream filler("disk/FILLER", std::ios::binary);
         const std::string page(4096, 'f');
         while (filler.write(page.data(), static_cast<std::streamsize>(page.size())) && filler.flush()) {
         }
     },
     [] { std::filesystem::remove("disk/FILLER"); }},
};

TEST(AppendBlock, ABlockThatDoesNotFitIsCutOffAndTheNextStartsOnItsOwnLine) {
    const std::string earlier = "earlier visit\r\n";
    const std::string big = std::string(9000, 'x') + "\r\n";
    const std::string next = "next visit\r\n";
    for (const FullDisk& disk : fullDisks) {
        NodeDirectory dir;
        std::filesystem::create_directory("disk");
        // The limit and the mount end with the child. It reports as one string, since its own
        // expectations would not reach the parent.
        const auto outcome = sky::testing::inChild([&] {
            disk.mount();
            appendBlock("disk/NODE1.LOG", earlier);
            disk.fill();
            const int code = errorOf([&] { appendBlock("disk/NODE1.LOG", big); });
            // Read before room is given back: the part of the big block that did fit must be gone
            // already, not cleared away by the next append.
            const std::string afterFailure = contentsOf("disk/NODE1.LOG");
            disk.free();
            appendBlock("disk/NODE1.LOG", next);
            return std::to_string(code) + "|" + afterFailure + "|" + contentsOf("disk/NODE1.LOG");
        });
        SKY_REQUIRE_CHILD_RAN(outcome);
        // Code 61 for the full disk, then the log after the failure, then after the next visit.
        // Had the cut-off block stayed, "next visit" would have been glued to the end of its x's.
        EXPECT_EQ(outcome.report, "61|" + earlier + "|" + earlier + next) << disk.name;
    }
}

TEST(ReplaceFile, ReplacesTheContentsAndLeavesNothingBeside) {
    NodeDirectory dir;
    dir.write("INFO.1", "a much longer old content\r\n");
    ::chmod("INFO.1", 0640);
    // The new text is shorter than the old, so a rewrite in place without cutting the file would
    // leave the old tail behind.
    replaceFile("INFO.1", "new\r\n");
    EXPECT_EQ(dir.read("INFO.1"), "new\r\n");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"INFO.1"});
    struct stat info {};
    ASSERT_EQ(::stat("INFO.1", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640U);
    replaceFile("INFO.2", "created\r\n");
    EXPECT_EQ(dir.read("INFO.2"), "created\r\n");
}

TEST(ReplaceFile, ThroughAChainOfLinksTheLastTargetIsReplacedAndTheLinksStay) {
    NodeDirectory dir;
    std::filesystem::create_directory("lord");
    std::filesystem::create_directory("links");
    dir.write("lord/INFO.1", "old\r\n");
    // A relative target is read from the link's own directory.
    ASSERT_EQ(::symlink("../lord/INFO.1", "links/INFO.1"), 0);
    // INFO.1 is an absolute link to a relative one, so both kinds are followed in a single chain.
    ASSERT_EQ(::symlink((dir.path() + "/links/INFO.1").c_str(), "INFO.1"), 0);
    replaceFile("INFO.1", "new\r\n");
    EXPECT_EQ(dir.read("lord/INFO.1"), "new\r\n");
    EXPECT_TRUE(isLink("INFO.1"));
    EXPECT_TRUE(isLink("links/INFO.1"));
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"INFO.1", "links", "lord"}));
    // The scratch copy belongs beside the real file, and this directory must hold nothing else
    // once the rename is done.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("lord"), {}), 1);
}

TEST(ReplaceFile, AFileKeepsItsOwnerGroupAndModeAndANewOneGetsTheUmasks) {
    NodeDirectory dir;
    dir.write("INFO.1", "old\r\n");
    ::chmod("INFO.1", 0640);
    // Root hands the file to another user, as LORD's own file would be.
    (void)::chown("INFO.1", sky::testing::unprivilegedId, sky::testing::unprivilegedId);
    struct stat before {};
    // Read after the chown, so the comparison holds either way: run by an ordinary user the chown
    // fails, and the owner to keep is simply the one it had.
    ASSERT_EQ(::stat("INFO.1", &before), 0);
    replaceFile("INFO.1", "new\r\n");
    struct stat after {};
    ASSERT_EQ(::stat("INFO.1", &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0640U);

    const mode_t mask = ::umask(027);
    replaceFile("INFO.2", "created\r\n");
    ::umask(mask);
    ASSERT_EQ(::stat("INFO.2", &after), 0);
    // The usual 0666 for a new file less the mask 027 gives 0640.
    EXPECT_EQ(after.st_mode & 07777, 0640U);
}

TEST(ReplaceFile, ADoorThatMayNotKeepTheOwnerStillReplacesTheFile) {
    NodeDirectory dir;
    dir.write("INFO.1", "old\r\n");
    ::chmod("INFO.1", 0666);
    sky::testing::handToOrdinaryUser(dir.path());
    const auto outcome = sky::testing::inChild([] {
        // An ordinary user cannot give a file to another owner. The rewrite must go through all
        // the same and keep at least the mode.
        sky::testing::becomeOrdinaryUser();
        return std::to_string(errorOf([] { replaceFile("INFO.1", "new\r\n"); }));
    });
    SKY_REQUIRE_CHILD_RAN(outcome);
    EXPECT_EQ(outcome.report, "0");
    EXPECT_EQ(dir.read("INFO.1"), "new\r\n");
    struct stat after {};
    ASSERT_EQ(::stat("INFO.1", &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0666U);
}

// The sysop's directories may be links themselves: the files in them are
// written as anywhere else.
TEST(ReplaceFile, ADirectoryReachedThroughALinkIsWrittenAsEver) {
    NodeDirectory dir;
    std::filesystem::create_directory("real");
    ASSERT_EQ(::symlink("real", "linked"), 0);
    dir.write("real/INFO.1", "old\r\n");
    replaceFile("linked/INFO.1", "new\r\n");
    appendBlock("linked/NODE1.LOG", "line\r\n");
    EXPECT_EQ(dir.read("real/INFO.1"), "new\r\n");
    EXPECT_EQ(dir.read("real/NODE1.LOG"), "line\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("real"), {}), 2);
}

TEST(ReplaceFile, ALinkToNothingGetsItsFileMadeWhereItPointsAndALoopIsRefused) {
    NodeDirectory dir;
    std::filesystem::create_directory("lord");
    ASSERT_EQ(::symlink("lord/INFO.1", "INFO.1"), 0);
    replaceFile("INFO.1", "new\r\n");
    EXPECT_EQ(dir.read("lord/INFO.1"), "new\r\n");
    EXPECT_TRUE(isLink("INFO.1"));

    // The file is made at the target but not its directory, so this one is refused with 76. The
    // link that names itself gets the same code, which also shows that following it comes to an
    // end.
    ASSERT_EQ(::symlink("nodir/INFO.2", "INFO.2"), 0);
    EXPECT_EQ(errorOf([] { replaceFile("INFO.2", "new\r\n"); }), 76);
    ASSERT_EQ(::symlink("INFO.3", "INFO.3"), 0);
    EXPECT_EQ(errorOf([] { replaceFile("INFO.3", "new\r\n"); }), 76);
    EXPECT_TRUE(isLink("INFO.2"));
    EXPECT_TRUE(isLink("INFO.3"));
    // The refused rewrites have replaced no link with a file and left no scratch copy.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"INFO.1", "INFO.2", "INFO.3", "lord"}));
}

// A link of another user anywhere in a chain stops every operation, which
// names it; the file behind stays as it was.
TEST(Links, AnotherUsersLinkInAChainIsRefusedAndNamed) {
    if (::geteuid() != 0) {
        if (sky::testing::inContinuousIntegration()) {
            FAIL() << "a link of another user can only be made by root (lchown)";
        }
        GTEST_SKIP() << "a link of another user can only be made by root (lchown)";
    }
    NodeDirectory dir;
    std::filesystem::create_directory("lord");
    dir.write("lord/INFO.1", "old\r\n");
    ASSERT_EQ(::symlink("../lord/INFO.1", "lord/LINK"), 0);
    ASSERT_EQ(::lchown("lord/LINK", 4242, 4242), 0);
    ASSERT_EQ(::symlink("lord/LINK", "INFO.1"), 0);
    const std::function<void()> operations[] = {
        [] { TextReader reader("INFO.1"); },    [] { RawReader reader("INFO.1"); },
        [] { appendBlock("INFO.1", "x\r\n"); }, [] { replaceFile("INFO.1", "x\r\n"); },
        [] { openAndMeasure("INFO.1"); },       [] { LockedFile file("INFO.1"); },
        [] { removeFile("INFO.1"); },           [] { tryOpening("INFO.1", FileUse::Read); },
    };
    for (std::size_t i = 0; i < std::size(operations); ++i) {
        try {
            operations[i]();
            ADD_FAILURE() << "operation " << i << " followed the link";
        } catch (const ProgramError& error) {
            EXPECT_EQ(error.code, 70) << i;
            EXPECT_EQ(error.refusedLink, "lord/LINK") << i;
        }
    }
    EXPECT_EQ(dir.read("lord/INFO.1"), "old\r\n");
}

TEST(RemoveIfEmpty, ThroughALinkTheEmptyFileGoesAndTheLinkStays) {
    NodeDirectory dir;
    std::filesystem::create_directory("lord");
    dir.write("lord/INFO.1", "");
    ASSERT_EQ(::symlink("lord/INFO.1", "INFO.1"), 0);
    // Following the link must reach the empty file: removing the name as given would take the link
    // and leave the file.
    removeIfEmpty("INFO.1");
    EXPECT_FALSE(std::filesystem::exists("lord/INFO.1"));
    EXPECT_TRUE(isLink("INFO.1"));
}

TEST(ReplaceFile, AFileTheDoorMayNotWriteIsRefusedAndLeftAlone) {
    NodeDirectory dir;
    sky::testing::handToOrdinaryUser(dir.path());
    const auto outcome = sky::testing::inChild([] {
        sky::testing::becomeOrdinaryUser();
        { std::ofstream("INFO.1", std::ios::binary) << "old\r\n"; }
        ::chmod("INFO.1", 0444);
        // The child owns a directory it can write to, where a rename over INFO.1 would succeed
        // whatever the file's mode. The refusal, 70, therefore has to come from a look at the
        // file's own permission.
        return std::to_string(errorOf([] { replaceFile("INFO.1", "new\r\n"); }));
    });
    SKY_REQUIRE_CHILD_RAN(outcome);
    EXPECT_EQ(outcome.report, "70");
    EXPECT_EQ(dir.read("INFO.1"), "old\r\n");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"INFO.1"});
}

// What a killed run of the old fixed scratch name left, or anyone planted
// there: the rewrite, of an ordinary user, goes by it and leaves it be.
TEST(ReplaceFile, WhateverStandsAtTheOldScratchNameNeverStopsIt) {
    // The fixed name, without the six letters that scratch copies carry between name and suffix
    // now.
    const std::string old = std::string("INFO.1") + scratchSuffix;
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a link to another file", [&] { ASSERT_EQ(::symlink("OTHER", old.c_str()), 0); }},
        {"a link to nothing", [&] { ASSERT_EQ(::symlink("nowhere/x", old.c_str()), 0); }},
        {"a directory", [&] { std::filesystem::create_directory(old); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(old.c_str(), 0666), 0); }},
        {"a file of another user, locked",
         [&] {
             std::ofstream(old, std::ios::binary) << "stale";
             ::chmod(old.c_str(), 0);
         }},
    };
    // Files are set up before the directory is handed over, and the rewrite runs in a child
    // without root's rights, which would get past the modes.
    for (const auto& c : cases) {
        NodeDirectory dir;
        dir.write("INFO.1", "old\r\n");
        ::chmod("INFO.1", 0666);
        dir.write("OTHER", "keep\r\n");
        c.plant();
        sky::testing::handToOrdinaryUser(dir.path());
        const auto outcome = sky::testing::inChild([] {
            sky::testing::becomeOrdinaryUser();
            return std::to_string(errorOf([] { replaceFile("INFO.1", "new\r\n"); }));
        });
        SKY_REQUIRE_CHILD_RAN(outcome);
        EXPECT_EQ(outcome.report, "0") << c.what;
        EXPECT_EQ(dir.read("INFO.1"), "new\r\n") << c.what;
        // A rewrite that opened the old name would have followed the link and written its text
        // into OTHER.
        EXPECT_EQ(dir.read("OTHER"), "keep\r\n") << c.what;
        // The thing at the old name is still listed, and no new scratch copy has joined it.
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"INFO.1", old, "OTHER"})) << c.what;
    }
}

// One generation of a file: its number on every line, a length of its own.
std::string generation(int n) {
    std::string text;
    // The length jumps up and down: generation 1 has 9919 lines, 2 has 17838 and 3 has 5757. A
    // short text written over a long one, or a long one cut off, therefore cannot pass for whole.
    for (int line = 0; line < 2000 + (n * 7919) % 20000; ++line) {
        text += "GEN " + std::to_string(n) + "\r\n";
    }
    return text;
}

bool isWholeGeneration(const std::string& text) {
    const auto end = text.find("\r\n");
    if (end == std::string::npos || !text.starts_with("GEN ")) {
        return false;
    }
    // Takes the number from the first line and builds that generation anew; a missing tail or a
    // line of another generation makes the two differ.
    return text == generation(std::stoi(text.substr(4, end - 4)));
}

// A scratch copy beside INFO.1: "INFO.1." six letters and the suffix.
bool isScratchCopy(const std::string& name) {
    const std::string start = "INFO.1.";
    return name.size() == start.size() + 6 + std::strlen(scratchSuffix) && name.starts_with(start) &&
           name.ends_with(scratchSuffix);
}

// Whether the file system can make files with no name, which a kill
// leaves nothing of.
bool unnamedFilesHere() {
    const int fd = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    ::close(fd);
    // After the close fd is still the number open returned, and its sign tells whether the unnamed
    // file could be made.
    return fd >= 0;
}

// Forty times a child rewrites INFO.1 without pause and is killed within a few milliseconds. After
// each kill the file must be one whole generation, old or new, and the only other entries may be
// scratch copies.
TEST(ReplaceFile, KillsAtAnyMomentLeaveTheFileWholeAndNothingThatGrows) {
    NodeDirectory dir;
    dir.write("INFO.1", generation(0));
    // The fixed seed repeats the same delays in each run; where in a rewrite the kill lands still
    // depends on the machine.
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    for (int round = 1; round <= 40; ++round) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(30);
            // Has no end of its own. Numbers start at 1000 times the round, which keeps the
            // generations of neighbouring rounds apart.
            for (int n = round * 1000;; ++n) {
                replaceFile("INFO.1", generation(n));
            }
        }
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Shows that the child was still rewriting when killed; one that had met an error and
        // exited would prove nothing about kills.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
        ASSERT_TRUE(isWholeGeneration(dir.read("INFO.1"))) << "round " << round;
        for (const std::string& name : entries(dir)) {
            ASSERT_TRUE(name == "INFO.1" || isScratchCopy(name)) << name << " in round " << round;
        }
    }
    // A copy has a name only from just before the rename, so a kill leaves
    // one only in that moment; without unnamed files, any kill may.
    if (unnamedFilesHere()) {
        // INFO.1 and at most six copies from 40 kills: a rewrite that gave its copy a name from
        // the start would leave far more.
        EXPECT_LT(entries(dir).size(), 8U);
    }
    // Copies left by killed runs must not get in the way of a later rewrite.
    replaceFile("INFO.1", "final\r\n");
    EXPECT_EQ(dir.read("INFO.1"), "final\r\n");
}

// A child process that runs `operation` and exits with the trap code it met
// (0 for none); an alarm turns a hang into a failure instead of a stuck run.
int codeInChild(const std::function<void()>& operation) {
    ::alarm(10);
    // The code becomes the child's exit status, which is what the death tests look at.
    _exit(errorOf(operation));
}

bool exitedWithACode(int status) {
    // Being killed by the alarm does not count as an exit, so an operation that hangs fails the
    // test, as does one that ends with 0.
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

TEST(ReplaceFileDeathTest, AFailedWriteLeavesTheOldFileWhole) {
    NodeDirectory dir;
    dir.write("INFO.1", "old\r\n");
    EXPECT_EXIT(codeInChild([] {
                    ::signal(SIGXFSZ, SIG_IGN);
                    // With 16 bytes allowed, the 100 byte text fails partway. The limit is set in
                    // the child that EXPECT_EXIT starts, so the test program keeps its own.
                    const rlimit small{16, 16};
                    ::setrlimit(RLIMIT_FSIZE, &small);
                    replaceFile("INFO.1", std::string(100, 'n'));
                }),
                exitedWithACode, "");
    EXPECT_EQ(dir.read("INFO.1"), "old\r\n");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"INFO.1"});
}

TEST(SpecialFilesDeathTest, DirectoriesAndFifosAreRefusedWithoutHanging) {
    NodeDirectory dir;
    std::filesystem::create_directory("ADIR");
    ASSERT_EQ(::mkfifo("AFIFO", 0644), 0);
    const std::function<void(const std::string&)> operations[] = {
        [](const std::string& name) { TextReader reader(name); },
        [](const std::string& name) { RawReader reader(name); },
        [](const std::string& name) { appendBlock(name, "x\r\n"); },
        [](const std::string& name) { replaceFile(name, "x\r\n"); },
        [](const std::string& name) { openAndMeasure(name); },
        [](const std::string& name) { tryOpening(name, FileUse::Read); },
        [](const std::string& name) { tryOpening(name, FileUse::Append); },
        [](const std::string& name) { tryOpening(name, FileUse::Update); },
    };
    for (const std::string name : {"ADIR", "AFIFO", "adir", "afifo"}) {
        for (std::size_t i = 0; i < std::size(operations); ++i) {
            EXPECT_EXIT(codeInChild([&] { operations[i](name); }), exitedWithACode, "") << name << " #" << i;
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory("ADIR"));
    EXPECT_TRUE(std::filesystem::is_fifo("AFIFO"));
    removeFile("AFIFO");
    removeFile("ADIR");
    EXPECT_TRUE(std::filesystem::is_fifo("AFIFO"));
    EXPECT_TRUE(std::filesystem::is_directory("ADIR"));
}

// A waiter that notes every refused try, as a node's would serve its events.
class NotingWaiter final : public LockWaiter {
public:
    void pause(std::string_view file, std::uint64_t refused) override {
        lastFile = std::string(file);
        pauses.store(refused);
        // Spaces out the tries, so that waiting for a lock does not become a busy loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool someoneWaits() const { return pauses.load() > 0; }

    // Atomic because the waiting thread stores it while the test's own thread polls it.
    std::atomic<std::uint64_t> pauses{0};
    std::string lastFile;
};

// The sysop's tool renames a new player file over the old one while it holds
// the old one's lock; a node that was waiting for that lock must end up
// holding the file the name now stands for, not the old one.
TEST(LockedFile, ANodeWaitingWhileTheFileIsRenamedOverLocksTheNewFile) {
    NodeDirectory dir;
    dir.write("SKYHOL.DAT", "old");
    NotingWaiter waiter;
    // Set in this thread but also in use for the node's thread below: its refused tries are
    // counted in `waiter`.
    const LockWaiterScope waiting(waiter);
    auto holder = std::make_unique<LockedFile>("SKYHOL.DAT");
    std::string seen;
    std::thread node([&seen] {
        LockedFile file("SKYHOL.DAT");
        // Writes one letter and reads the whole back through the same open file, which tells the
        // files apart: the old one would give "Nld".
        file.writeAt(0, "N");
        std::array<char, 16> bytes{};
        seen.assign(bytes.data(), file.readAt(0, bytes.data(), bytes.size()));
    });
    // Waits up to 2000 times 5 ms, ten seconds, for the first refusal. Replacing the file before
    // the node had opened the old one would test nothing.
    for (int i = 0; i < 2000 && !waiter.someoneWaits(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(waiter.someoneWaits());
    // Must come while the old lock is still held; the reset after it lets the node go on, now with
    // a lock on a file that no longer has the name.
    replaceFile("SKYHOL.DAT", "the new file");
    holder.reset();
    node.join();
    EXPECT_EQ(seen, "Nhe new file");
    EXPECT_EQ(dir.read("SKYHOL.DAT"), "Nhe new file");
}

// A log rotated by rename while a node waits for its lock: the block goes to
// the new log at the name, not to the one rotated away.
TEST(LockedFile, ABlockAwaitingTheLockWhileTheLogIsRotatedGoesToTheNewLog) {
    NodeDirectory dir;
    dir.write("NODE1.LOG", "old\r\n");
    NotingWaiter waiter;
    const LockWaiterScope waiting(waiter);
    auto holder = std::make_unique<LockedFile>("NODE1.LOG");
    std::thread node([] { appendBlock("NODE1.LOG", "block\r\n"); });
    for (int i = 0; i < 2000 && !waiter.someoneWaits(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(waiter.someoneWaits());
    std::filesystem::rename(dir.path() + "/NODE1.LOG", dir.path() + "/NODE1.LOG.1");
    // The new log has to be there before the lock is freed, so that the woken node finds another
    // file at the name.
    dir.write("NODE1.LOG", "");
    holder.reset();
    node.join();
    EXPECT_EQ(dir.read("NODE1.LOG"), "block\r\n");
    EXPECT_EQ(dir.read("NODE1.LOG.1"), "old\r\n");
}

// A wait for a lock another holds is a loop of tries, each refusal handed to
// the waiter, which may end the wait by throwing; nothing is left locked or
// open behind it, and the try after the lock came free takes it.
TEST(LockedFile, AWaitGoesThroughTheWaiterWhichMayEndIt) {
    NodeDirectory dir;
    dir.write("NODE1.LOG", "");
    auto holder = std::make_unique<LockedFile>("NODE1.LOG");
    struct Ended {};
    class EndingWaiter final : public LockWaiter {
    public:
        void pause(std::string_view file, std::uint64_t refused) override {
            EXPECT_EQ(file, "NODE1.LOG");
            // The count starts at 1 and grows by one with each refusal of this wait; the third one
            // ends it.
            EXPECT_EQ(refused, ++count);
            if (refused == 3) {
                throw Ended{};
            }
        }
        std::uint64_t count = 0;
    } ending;
    {
        const LockWaiterScope waiting(ending);
        EXPECT_THROW(appendBlock("NODE1.LOG", "line\r\n"), Ended);
    }
    EXPECT_EQ(ending.count, 3U);
    NotingWaiter noting;
    const LockWaiterScope waiting(noting);
    // Frees the lock while the append below is waiting, so this time the wait ends by getting the
    // lock.
    std::thread freeing([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        holder.reset();
    });
    // Had the wait that was thrown out of left a lock of its own behind, this append would never
    // get through.
    appendBlock("NODE1.LOG", "line\r\n");
    freeing.join();
    EXPECT_GT(noting.pauses.load(), 0U);
    EXPECT_EQ(dir.read("NODE1.LOG"), "line\r\n");
}

TEST(FileRewrite, PiecesReplaceTheFileAtCommitAndARewriteDroppedLeavesNothing) {
    NodeDirectory dir;
    dir.write("SKYHOL.DAT", "old records");
    keepBackup("SKYHOL.DAT", "SKYHOL.DAT.bak");
    {
        FileRewrite dropped("SKYHOL.DAT");
        // Goes out of scope without a commit, which must remove the scratch copy and leave the
        // player file alone.
        dropped.write("half");
    }
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"SKYHOL.DAT", "SKYHOL.DAT.bak"}));
    {
        FileRewrite rewrite("SKYHOL.DAT");
        rewrite.write("new ");
        // Pieces gather outside the file: until the commit a reader of the name sees the old
        // records in full.
        EXPECT_EQ(dir.read("SKYHOL.DAT"), "old records");
        rewrite.write("records");
        rewrite.commit();
    }
    EXPECT_EQ(dir.read("SKYHOL.DAT"), "new records");
    // The backup is the old file itself, which the rename left alone.
    EXPECT_EQ(dir.read("SKYHOL.DAT.bak"), "old records");
    // A second backup takes the place of the first; it does not fail because the name is in use.
    keepBackup("SKYHOL.DAT", "SKYHOL.DAT.bak");
    EXPECT_EQ(dir.read("SKYHOL.DAT.bak"), "new records");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"SKYHOL.DAT", "SKYHOL.DAT.bak"}));
}

// Where no second name can be made (here across file systems, as on a
// board whose backup directory is mounted apart), the backup is a copy, put
// in place whole over the one before.
TEST(KeepBackup, IsACopyWhereTheFileSystemRefusesALink) {
    NodeDirectory dir;
    std::string other = "/dev/shm/keep_backup.XXXXXX";
    struct stat here {};
    struct stat there {};
    if (::mkdtemp(other.data()) == nullptr || ::stat(".", &here) != 0 || ::stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev) {
        ::rmdir(other.c_str());
        if (testing::inContinuousIntegration()) {
            FAIL() << "no file system apart from " << dir.path() << " at /dev/shm";
        }
        GTEST_SKIP() << "no file system apart from " << dir.path() << " at /dev/shm";
    }
    const std::string file = other + "/SKYHOL.DAT";
    std::ofstream(file, std::ios::binary) << "old records";
    dir.write("SKYHOL.DAT.bak", "older records");
    keepBackup(file, "SKYHOL.DAT.bak");
    EXPECT_EQ(dir.read("SKYHOL.DAT.bak"), "old records");
    // A copy, not the file: what happens to the file later leaves it alone.
    std::ofstream(file, std::ios::binary | std::ios::app) << " and more";
    EXPECT_EQ(dir.read("SKYHOL.DAT.bak"), "old records");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"SKYHOL.DAT.bak"}));
    std::filesystem::remove_all(other);
}

TEST(VisitLocks, TheToolIsKeptOutWhileANodePlaysAndNamesTheNodes) {
    NodeDirectory dir;
    // Held in optionals so that each node's lock can be dropped on its own, as when its visit
    // ends.
    std::optional<VisitLockFile> nodeThree(std::in_place, "SKYHOL.LCK", VisitLockFile::Use::Node);
    std::optional<VisitLockFile> nodeOne(std::in_place, "SKYHOL.LCK", VisitLockFile::Use::Node);
    ASSERT_TRUE(nodeThree->tryHoldNode(3));
    ASSERT_TRUE(nodeOne->tryHoldNode(1));
    {
        VisitLockFile tool("SKYHOL.LCK", VisitLockFile::Use::Tool);
        EXPECT_FALSE(tool.tryHoldAll());
        const auto holders = tool.holders();
        // The numbers come in ascending order although node 3 took its lock first.
        EXPECT_EQ(holders.nodes, (std::vector<std::int16_t>{1, 3}));
        EXPECT_FALSE(holders.tool);
    }
    nodeThree.reset();
    nodeOne.reset();
    // Both nodes gone: the tool gets in, and a node starting now waits.
    VisitLockFile tool("SKYHOL.LCK", VisitLockFile::Use::Tool);
    ASSERT_TRUE(tool.tryHoldAll());
    VisitLockFile nodeTwo("SKYHOL.LCK", VisitLockFile::Use::Node);
    // The tool's hold covers a node that was not playing before, and the refused node can tell
    // that it is the tool it waits for.
    EXPECT_FALSE(nodeTwo.tryHoldNode(2));
    EXPECT_TRUE(nodeTwo.holders().tool);
    EXPECT_TRUE(nodeTwo.holders().nodes.empty());
    // The file stays empty throughout: who holds what is known from the locks, not from text that
    // could outlive a killed process.
    EXPECT_EQ(dir.read("SKYHOL.LCK"), "");
}

}  // namespace
}  // namespace sky
