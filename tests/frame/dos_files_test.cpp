/*
 * Checks the file layer against real files: reading lines, finding names whatever their case,
 * appending blocks, replacing whole files and refusing directories and FIFOs. Each test makes a
 * NodeDirectory first, because the operations take relative names that resolve in it. Failures
 * come as ProgramError, and errorOf turns them into numbers to compare. Where an operation could
 * hang, hits a resource limit or needs rival writers, it runs in a child process, which keeps
 * limits and alarms out of the test program.
 */
#include "frame/dos_files.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "doubles/visit.hpp"
#include "terminal/endings.hpp"

namespace sky::frame {
namespace {

using sky::testing::NodeDirectory;
using terminal::ProgramError;

std::vector<std::string> readAll(const std::string& name) {
    TextReader reader(name);
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

// Returns the trap code, or 0 when the operation finishes. An exception of another type passes
// through and fails the test.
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
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TextReader, EndsLinesAtCrLfALoneCrALoneLfOrTheEnd) {
    struct Case {
        const char* name;
        std::string contents;
        std::vector<std::string> lines;
    };
    // The case with a CR before CR LF shows the pairing: the first CR ends a, the second joins the
    // LF to end an empty line, and b ends with the file. A line end at the very end adds no empty
    // line.
    const Case cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"lone CR", "one\rtwo\r", {"one", "two"}},
        {"lone LF", "one\ntwo\n", {"one", "two"}},
        {"no end on the last line", "one\r\ntwo", {"one", "two"}},
        {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"CR then CR LF", "a\r\r\nb", {"a", "", "b"}},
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
    // The length is given because the text holds a NUL, which would cut the literal short. The
    // 0x1A, an end-of-file mark under DOS, must not stop the reader.
    const std::string binary("a\0b\x1a\xff\x80\x7f", 7);
    dir.write("F.TXT", binary + "\r\nz");
    EXPECT_EQ(readAll("F.TXT"), (std::vector<std::string>{binary, "z"}));
}

TEST(TextReader, KeepsTheStartOfAHugeLineInBoundedMemory) {
    NodeDirectory dir;
    std::string huge(6 * 1024 * 1024, 'x');
    huge[0] = 'A';
    huge[TextReader::longestLine - 1] = 'Z';
    dir.write("F.TXT", huge + "\r\nnext\r\n");
    TextReader reader("F.TXT");
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line.size(), 32767U);
    EXPECT_EQ(line, huge.substr(0, 32767));
    // A capacity below 1 MiB for a line of 6 MiB shows that the rest was dropped while reading,
    // not collected first and then cut.
    EXPECT_LT(line.capacity(), 1024U * 1024U);
    EXPECT_EQ(reader.nextLine(), "next");
}

TEST(TextReader, MissingFileAndReadingPastTheEndAreTrapCodes) {
    NodeDirectory dir;
    // 53 is a missing file, 62 a read past the end and 64 a name that cannot be used, here one
    // with a NUL inside.
    EXPECT_EQ(errorOf([] { TextReader reader("NONE.TXT"); }), 53);
    dir.write("F.TXT", "only\r\n");
    TextReader reader("F.TXT");
    EXPECT_EQ(reader.nextLine(), "only");
    EXPECT_EQ(errorOf([&] { reader.nextLine(); }), 62);
    EXPECT_EQ(errorOf([] { TextReader named(std::string("A\0B", 3)); }), 64);
}

TEST(CaseBlindNames, AnAbsentNameFallsBackToOneDifferingInCase) {
    NodeDirectory dir;
    std::filesystem::create_directory("sub");
    dir.write("info.1", "lower\r\n");
    dir.write("sub/Skyhol.Def", "x\r\n");
    EXPECT_EQ(resolveName("INFO.1"), "info.1");
    EXPECT_EQ(resolveName("sub/SKYHOL.DEF"), "sub/Skyhol.Def");
    EXPECT_EQ(resolveName("INFO.2"), "INFO.2");
    EXPECT_EQ(resolveName("nodir/INFO.1"), "nodir/INFO.1");
    // Once the exact name exists, it wins over the one differing in case.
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
    // If this call or the next took its name literally, a second file would appear in the listing
    // below.
    appendBlock("NODE1.LOG", "b\r\n");
    replaceFile("INFO.1", "new\r\n");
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
    EXPECT_EQ(dir.read("NODE1.LOG"), std::string("first\r\nsec\0nd\r\n", 15));
    EXPECT_EQ(errorOf([] { appendBlock("nodir/NODE1.LOG", "x"); }), 53);
}

TEST(AppendBlock, BlocksOfNodesAppendingTogetherStayWhole) {
    NodeDirectory dir;
    constexpr int blocksEach = 300;
    // A block is 8 lines of 42 bytes, 336 in all, and 3 nodes write 300 each, so the file must end
    // at 302400 bytes.
    const auto blockOf = [](char node) {
        std::string block;
        for (int line = 0; line < 8; ++line) {
            block += std::string(40, node) + "\r\n";
        }
        return block;
    };
    std::vector<pid_t> nodes;
    for (const char node : {'a', 'b', 'c'}) {
        // Forked children share no lock in ordinary memory, so the blocks stay whole only if
        // appendBlock keeps them whole between processes.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < blocksEach; ++i) {
                appendBlock("SKYHOL.ERR", blockOf(node));
            }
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
        // The first byte names the block's writer; a single byte of another node inside it breaks
        // the comparison.
        ASSERT_EQ(block, blockOf(block[0])) << "at byte " << at;
    }
}

TEST(ReplaceFile, ReplacesTheContentsAndLeavesNothingBeside) {
    NodeDirectory dir;
    // The old content is longer than the new, so a tail left by overwriting in place would show.
    dir.write("INFO.1", "a much longer old content\r\n");
    ::chmod("INFO.1", 0640);
    replaceFile("INFO.1", "new\r\n");
    EXPECT_EQ(dir.read("INFO.1"), "new\r\n");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"INFO.1"});
    struct stat info {};
    ASSERT_EQ(::stat("INFO.1", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640U);
    replaceFile("INFO.2", "created\r\n");
    EXPECT_EQ(dir.read("INFO.2"), "created\r\n");
}

// A child process that runs `operation` and exits with the trap code it met
// (0 for none); an alarm turns a hang into a failure instead of a stuck run.
int codeInChild(const std::function<void()>& operation) {
    ::alarm(10);
    // The trap code becomes the exit status, and _exit keeps the child from going on with the
    // parent's tests.
    _exit(errorOf(operation));
}

// A child killed by the alarm did not exit, so a hang counts as a failure, just as status 0 does.
bool exitedWithACode(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

TEST(ReplaceFileDeathTest, AFailedWriteLeavesTheOldFileWhole) {
    NodeDirectory dir;
    dir.write("INFO.1", "old\r\n");
    EXPECT_EXIT(codeInChild([] {
                    ::signal(SIGXFSZ, SIG_IGN);
                    // A limit of 16 bytes makes writing 100 fail partway. With SIGXFSZ ignored the
                    // write reports an error; otherwise the signal would kill the child.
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
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo("AFIFO", 0644), 0);
    const std::function<void(const std::string&)> operations[] = {
        [](const std::string& name) { TextReader reader(name); },
        [](const std::string& name) { RawReader reader(name); },
        [](const std::string& name) { appendBlock(name, "x\r\n"); },
        [](const std::string& name) { replaceFile(name, "x\r\n"); },
        [](const std::string& name) { openAndMeasure(name); },
    };
    // The lower-case names must reach the same directory and FIFO through the case-blind lookup;
    // taken literally, appending or replacing would create new files and succeed.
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

}  // namespace
}  // namespace sky::frame
