// The real program as a small board runs it: a telnet server on loopback
// starts it on a pseudo-terminal and hangs up when it exits, and Debian's
// telnet client, itself on a pseudo-terminal, is the caller.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "doubles/visit.hpp"

namespace sky::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::optional<std::string> findProgram(const std::string& name) {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin", "/sbin", "/bin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return std::nullopt;
}

// A program this test started, read through one descriptor (its pseudo-
// terminal or its standard error) and ended by its pid if it outlives the
// test.
class Child {
public:
    // With `onPty`, the program's terminal is a new pseudo-terminal whose
    // master is `fd()`; otherwise its standard error is a pipe read there.
    Child(std::vector<std::string> words, bool onPty) {
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        if (onPty) {
            pid_ = ::forkpty(&fd_, nullptr, nullptr, nullptr);
        } else {
            int err[2];
            if (::pipe2(err, O_CLOEXEC) != 0) {
                return;
            }
            pid_ = ::fork();
            if (pid_ == 0) {
                ::dup2(err[1], 2);
            }
            ::close(err[1]);
            fd_ = err[0];
        }
        if (pid_ == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Child() {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads until the output holds `text`; false when the program closed its
    // side or `patience` ran out first.
    bool waitFor(const std::string& text, std::chrono::seconds patience = 30s) {
        const auto until = Clock::now() + patience;
        while (output_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left <= 0ms || !readSome(static_cast<int>(left.count()))) {
                return output_.find(text) != std::string::npos;
            }
        }
        return true;
    }

    void type(const std::string& keys) {
        ASSERT_EQ(::write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // True once the program has ended within `patience`.
    bool ended(std::chrono::seconds patience) {
        const auto until = Clock::now() + patience;
        while (Clock::now() < until) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            readSome(50);  // keeps its output flowing while it finishes
        }
        return false;
    }

    bool started() const { return pid_ > 0 && fd_ >= 0; }
    const std::string& output() const { return output_; }

private:
    bool readSome(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return true;  // nothing yet
        }
        char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string output_;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The demo node, with the caller on standard input and output as COM1.
void makeNode(const std::string& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(SKY_DEMO_NODE)) {
        std::filesystem::copy_file(entry.path(), std::filesystem::path(dir) / entry.path().filename());
    }
    std::vector<std::string> lines;
    std::istringstream info(readFile(dir + "/INFO.1"));
    for (std::string line; std::getline(info, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 12U);
    lines[8] = "1";
    lines[11] = "FOSSIL";
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    writeFile(dir + "/INFO.1", text);
}

TEST(Telnet, ACallerPlaysToTheFarewellThroughATelnetServer) {
    const auto telnetd = findProgram("telnetd");
    const auto socat = findProgram("socat");
    const auto telnet = findProgram("telnet");
    if (!telnetd || !socat || !telnet) {
        const std::string why = "needs inetutils telnetd, socat and telnet (scripts/install-deps.sh)";
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") {
            FAIL() << why;
        }
        GTEST_SKIP() << why;
    }
    NodeDirectory dir;
    makeNode(dir.path());
    // The door's pid is kept so that a failed run can end it too.
    const std::string wrapper = dir.path() + "/door.sh";
    writeFile(wrapper, "#!/bin/sh\necho $$ > '" + dir.path() + "/door.pid'\ncd '" + dir.path() +
                           "' && exec '" + SKY_DOOR_PROGRAM + "' 1\n");
    ASSERT_EQ(::chmod(wrapper.c_str(), 0755), 0);

    // One connection, then socat is done; port 0 lets the kernel pick a free one.
    Child server(
        {*socat, "-d", "-d", "TCP-LISTEN:0,bind=127.0.0.1,reuseaddr", "EXEC:" + *telnetd + " -E " + wrapper},
        false);
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(server.waitFor("listening on AF=2 127.0.0.1:")) << server.output();
    ASSERT_TRUE(server.waitFor("\n", 5s)) << server.output();
    const std::string& log = server.output();
    const std::size_t at = log.find("127.0.0.1:") + 10;
    const std::string port = log.substr(at, log.find_first_not_of("0123456789", at) - at);

    {
        Child caller({*telnet, "127.0.0.1", port}, true);
        ASSERT_TRUE(caller.started());
        EXPECT_TRUE(caller.waitFor(" MORE ")) << caller.output();
        caller.type(" ");
        EXPECT_TRUE(caller.waitFor("(I,J,V,S,R) ")) << caller.output();
        caller.type("R");
        EXPECT_TRUE(caller.waitFor("Y'ALL COME BACK SOON NOW!......")) << caller.output();
        EXPECT_TRUE(caller.ended(30s)) << caller.output();
    }
    EXPECT_TRUE(server.ended(30s)) << server.output();
    EXPECT_NE(readFile(dir.path() + "/NODE1.LOG").find("exited"), std::string::npos);

    if (HasFailure()) {
        const pid_t door = static_cast<pid_t>(std::atoi(readFile(dir.path() + "/door.pid").c_str()));
        if (door > 0) {
            ::kill(door, SIGKILL);
        }
    }
}

}  // namespace
}  // namespace sky::testing
