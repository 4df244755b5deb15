#include "end_to_end/front_end.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "doubles/text_helpers.hpp"
#include "end_to_end/door_process.hpp"

namespace sky::testing {

namespace {

using Clock = std::chrono::steady_clock;

// PATH is not consulted: the directories are tried in this fixed order and the first executable
// match wins.
std::optional<std::string> findProgram(const std::string& name) {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin", "/sbin", "/bin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return std::nullopt;
}

// Clamped at 0, which waitFor takes as patience spent; less than a whole millisecond also counts
// as 0.
int millisUntil(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

Tools findTools(const std::vector<std::string>& names) {
    Tools tools;
    for (const std::string& name : names) {
        if (const auto path = findProgram(name)) {
            tools.path[name] = *path;
        } else {
            tools.missing += (tools.missing.empty() ? "missing: " : ", ") + name;
        }
    }
    // The hint goes on only when something is missing, because SKY_NEEDS reads an empty string as
    // all found.
    if (!tools.missing.empty()) {
        tools.missing += " (scripts/install-deps.sh installs every tool)";
    }
    return tools;
}

bool underCi() {
    const char* ci = std::getenv("CI");
    // Only the exact value "true" counts; CI=1 does not.
    return ci != nullptr && std::string(ci) == "true";
}

Stream::~Stream() {
    close();
}

void Stream::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Marks the stream closed, so that a second close, from adopt or the destructor, cannot
        // hit a descriptor number reused since.
        fd_ = -1;
    }
}

bool Stream::readSome(int timeoutMs) {
    return fd_ >= 0 && testing::readSome(fd_, output_, timeoutMs);
}

bool Stream::waitFor(const std::string& text, std::chrono::seconds patience) {
    const auto until = Clock::now() + patience;
    std::size_t at = 0;
    while ((at = output_.find(text, seen_)) == std::string::npos) {
        const int left = millisUntil(until);
        if (left == 0 || !readSome(left)) {
            // The loop ends on a failed read or spent patience; one last search covers bytes that
            // arrived just before.
            at = output_.find(text, seen_);
            break;
        }
    }
    if (at == std::string::npos) {
        return false;
    }
    // Moves past the match, so the next wait for the same prompt needs a new copy of it.
    seen_ = at + text.size();
    return true;
}

// Works from the caller's own `from` and leaves seen_ alone, so these waits and waitFor do not
// advance each other.
int Stream::waitForAny(const std::vector<std::string>& texts, std::size_t& from,
                       std::chrono::seconds patience) {
    return fd_ >= 0 ? testing::waitForAny(fd_, output_, texts, from, patience) : -1;
}

void Stream::readWhileBusy(std::chrono::milliseconds quiet, std::chrono::seconds patience) {
    const auto until = Clock::now() + patience;
    // Starting one above the real size lets the first pass run; after that, a read that adds
    // nothing ends the loop.
    for (std::size_t had = output_.size() + 1; had != output_.size() && millisUntil(until) > 0;) {
        had = output_.size();
        if (!readSome(static_cast<int>(quiet.count()))) {
            return;
        }
    }
}

// A partial write counts as failure, as does a closed stream.
bool Stream::type(const std::string& keys) {
    return fd_ >= 0 && ::write(fd_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

Child::Child(std::vector<std::string> words, Through through) {
    std::vector<char*> argv;
    for (std::string& word : words) {
        // These pointers lead into `words`, which is taken by value and so lives until execv has
        // used them.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    int fd = -1;
    if (through == Through::Terminal) {
        pid_ = ::forkpty(&fd, nullptr, nullptr, nullptr);
    } else {
        int pipe[2];
        // Both pipe ends vanish at exec, but the copies dup2 makes do not carry the flag and stay
        // open. If no pipe can be had, pid_ stays -1 and started() is false.
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(pipe[1], 2);
            if (through == Through::Output) {
                ::dup2(pipe[1], 1);
            }
        }
        ::close(pipe[1]);
        fd = pipe[0];
    }
    if (pid_ == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Only the parent gets here, since the child either became the program or left with 127.
    stream.adopt(fd);
}

Child::~Child() {
    // A result of 0 means still running; a program that had already ended is reaped by this very
    // call and needs no kill.
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool Child::ended(std::chrono::seconds patience) {
    const auto until = Clock::now() + patience;
    while (pid_ > 0 && Clock::now() < until) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The pid is reaped and may be reused, so forgetting it keeps the destructor from
            // signalling a stranger. From here on started() is false and ended() returns true at
            // once.
            pid_ = -1;
            // Follows the shell's convention: exit 3 gives 3, death by SIGKILL (9) gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // Collects what was still in the pipe. It stops after 50 ms of quiet rather than at
            // end of file, which a background process holding the pipe could delay.
            stream.readWhileBusy(std::chrono::milliseconds(50), std::chrono::seconds(2));
            return true;
        }
        if (!stream.readSome(50)) {
            ::usleep(20000);  // its side is closed; only its end is awaited
        }
    }
    return pid_ <= 0;
}

std::optional<std::string> runToEnd(const std::vector<std::string>& words, std::chrono::seconds patience) {
    Child child(words, Child::Through::Output);
    // started() must be asked first, because ended() is also true for a child that never started.
    // On a timeout the Child's destructor kills the program.
    if (!child.started() || !child.ended(patience) || child.status() != 0) {
        return std::nullopt;
    }
    return child.stream.output();
}

std::string freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    std::string port;
    // sin_port is still 0, so the kernel picks a free port and getsockname reads it back. Closing
    // the socket releases it, so another process may take it before the caller does.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = std::to_string(ntohs(address.sin_port));
    }
    ::close(fd);
    return port;
}

int connectTo(const std::string& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::strtol(port.c_str(), nullptr, 10)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

void makeNode(const std::string& dir, const std::map<int, std::string>& lines) {
    for (const auto& entry : std::filesystem::directory_iterator(SKY_DEMO_NODE)) {
        // copy_file throws when the target exists, so `dir` must not yet hold files of these
        // names.
        std::filesystem::copy_file(entry.path(), std::filesystem::path(dir) / entry.path().filename());
    }
    std::vector<std::string> drop;
    std::istringstream info(readFile(dir + "/INFO.1"));
    for (std::string line; std::getline(info, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        drop.push_back(line);
    }
    std::string text;
    for (std::size_t i = 0; i < drop.size(); ++i) {
        // Keys count from 0, so {8, "1"} replaces the ninth line; a key past the last line has no
        // effect.
        const auto replaced = lines.find(static_cast<int>(i));
        text += (replaced != lines.end() ? replaced->second : drop[i]) + "\r\n";
    }
    writeFile(dir + "/INFO.1", text);
}

std::optional<MailCommands> mailCommands(const std::string& mailText) {
    const std::string heading = "***** YOU are stopped by a messenger";
    const std::size_t last = mailText.rfind(heading);
    if (last == std::string::npos) {
        return std::nullopt;
    }
    MailCommands commands;
    std::istringstream block(mailText.substr(last));
    for (std::string line; std::getline(block, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A command is a backtick, one code character and then digits to the end: "`M250" gives
        // 'M' 250. "`M" alone or a backtick code followed by words is passed over, and a repeated
        // code keeps its last amount.
        if (line.size() > 2 && line[0] == '`' &&
            line.find_first_not_of("0123456789", 2) == std::string::npos) {
            commands[line[1]] = std::strtol(line.c_str() + 2, nullptr, 10);
        }
    }
    return commands;
}

std::optional<long> numberAfter(const std::string& text, const std::string& label) {
    std::size_t at = text.rfind(label);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    at += label.size();
    while (at < text.size()) {
        if (text[at] == '\x1b') {
            // Skips an escape sequence up to its closing letter, so "GOLD : ", "\x1b[1;37m" and
            // "250" in a row give 250.
            const std::size_t end = text.find_first_of("ABCDHJKm", at);
            at = end == std::string::npos ? text.size() : end + 1;
        } else if (text[at] == ' ' || text[at] == ':') {
            ++at;
        } else {
            break;
        }
    }
    const std::size_t digits = text.find_first_not_of("-0123456789", at);
    // Some other character stands where the number should begin.
    if (digits == at) {
        return std::nullopt;
    }
    return std::strtol(text.c_str() + at, nullptr, 10);
}

}  // namespace sky::testing
