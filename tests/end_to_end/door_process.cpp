/*
 * Starts a program with fork and execve, its standard streams tied to two pipes or to one
 * pseudo-terminal, and plays the caller on the other end. What the child sends is gathered in
 * output_, which grows and is never cut, so byte offsets into it stay valid between calls. The
 * waiting methods poll in short steps, so that they notice both new bytes and their deadline.
 * After wait() has reaped the child pid_ is -1; until then the destructor is what ends a child
 * still running.
 */
#include "end_to_end/door_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace sky::testing {

namespace {
using Clock = std::chrono::steady_clock;
}

namespace {

// The test's environment less the names `extra` sets, then `extra`.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // Compares the name with its '=' included, so that FAKETIME= does not also replace
        // FAKETIME_DONT_FAKE_MONOTONIC=. Entries in `extra` must therefore contain an '='.
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&entry](const std::string& x) {
            return entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        });
        if (!replaced) {
            entries.push_back(entry);
        }
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// Builds the null-ended array execve takes. The pointers lead into `words`, which must stay alive
// and unchanged while the list is used.
std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> list;
    list.reserve(words.size() + 1);
    for (std::string& word : words) {
        list.push_back(word.data());
    }
    list.push_back(nullptr);
    return list;
}

}  // namespace

DoorProcess::DoorProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, const StartAs& how) {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    std::string slavePath;
    if (how.pseudoTerminal) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
            ::ptsname_r(master, name, sizeof name) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 80;
        ::ioctl(master, TIOCSWINSZ, &size);
        slavePath = name;
        fromDoor_ = master;
        // A second descriptor for the same master lets hangUp() and the destructor close the two
        // directions separately, as with pipes. The terminal itself hangs up when both are closed.
        toDoor_ = ::fcntl(master, F_DUPFD_CLOEXEC, 0);
    } else if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The argument and environment lists are built before the fork, so the child allocates no
    // memory for them.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointers(words);
    std::vector<std::string> environment = environmentWith(how.environment);
    std::vector<char*> envp = pointers(environment);
    startedAt_ = Clock::now();
    pid_ = ::fork();
    if (pid_ == 0) {
        // No controlling terminal but the caller's: like a door started by a
        // BBS for a caller.
        ::setsid();
        if (how.pseudoTerminal) {
            const int slave = ::open(slavePath.c_str(), O_RDWR);  // becomes the controlling terminal
            ::dup2(slave, 0);
            ::dup2(slave, 1);
            ::dup2(slave, 2);
            // If open() itself returned 0, 1 or 2, the descriptor is one of the standard streams
            // and must stay open.
            if (slave > 2) {
                ::close(slave);
            }
        } else {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
        }
        if (how.terminationPending) {
            // Both the blocked mask and the pending signal survive execve, so the program begins
            // with SIGTERM waiting and receives it once it unblocks it.
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            sigprocmask(SIG_BLOCK, &term, nullptr);
            ::raise(SIGTERM);
        }
        // A failed chdir or execve ends the child with 127, which wait() reports as the exit
        // status.
        if (::chdir(directory.c_str()) == 0) {
            ::execve(program.c_str(), argv.data(), envp.data());
        }
        ::_exit(127);
    }
    // The parent gives up the child's ends. If it kept out[1] open, reading would never come to an
    // end of file after the door had gone.
    if (!how.pseudoTerminal) {
        ::close(in[0]);
        ::close(out[1]);
        toDoor_ = in[1];
        fromDoor_ = out[0];
    }
    ::signal(SIGPIPE, SIG_IGN);
}

DoorProcess::~DoorProcess() {
    if (toDoor_ >= 0) {
        ::close(toDoor_);
    }
    if (fromDoor_ >= 0) {
        ::close(fromDoor_);
    }
    // A result of 0 means the child is still running; it is killed and then reaped so that no
    // zombie stays behind.
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool readSome(int fd, std::string& output, int timeoutMs) {
    pollfd ready{fd, POLLIN, 0};
    // A timeout counts as "still open". A closed far end makes poll() return at once, and the read
    // then gives 0 on a pipe or an error on a pseudo-terminal, both of which end in false.
    if (::poll(&ready, 1, timeoutMs) <= 0) {
        return true;  // nothing yet
    }
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) {
        return false;
    }
    output.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool DoorProcess::readSome(int timeoutMs) {
    return testing::readSome(fromDoor_, output_, timeoutMs);
}

bool DoorProcess::waitFor(const std::string& text, std::chrono::seconds patience) {
    return waitForAfter(0, text, patience);
}

bool DoorProcess::waitForAfter(std::size_t from, const std::string& text, std::chrono::seconds patience) {
    const auto until = Clock::now() + patience;
    // Searches the gathered output again after each read, so a text split over two reads is still
    // found.
    while (output_.find(text, from) == std::string::npos) {
        if (Clock::now() >= until || !readSome(100)) {
            return output_.find(text, from) != std::string::npos;
        }
    }
    return true;
}

int waitForAny(int fd, std::string& output, const std::vector<std::string>& texts, std::size_t& from,
               std::chrono::seconds patience) {
    const auto until = Clock::now() + patience;
    for (bool open = true;;) {
        std::size_t first = std::string::npos;
        int which = -1;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::size_t at = output.find(texts[i], from);
            // The earliest position wins, not the order of the list. With " MORE " and "[Y/N]"
            // against "[Y/N] MORE " from 0, the matches are at 5 and 0, so the result is 1 and
            // `from` becomes 5; the next call finds " MORE ". At equal positions the lower index
            // wins.
            if (at < first) {
                first = at;
                which = static_cast<int>(i);
            }
        }
        if (which >= 0) {
            from = first + texts[static_cast<std::size_t>(which)].size();
            return which;
        }
        // Checked after the search, so a text already received is returned even when the time is
        // up or the other end has closed.
        if (!open || Clock::now() >= until) {
            return -1;
        }
        open = readSome(fd, output, 100);
    }
}

int DoorProcess::waitForAny(const std::vector<std::string>& texts, std::size_t& from,
                            std::chrono::seconds patience) {
    return testing::waitForAny(fromDoor_, output_, texts, from, patience);
}

std::optional<Clock::time_point> DoorProcess::whenLongerThan(std::size_t received,
                                                             std::chrono::seconds patience) {
    const auto until = Clock::now() + patience;
    while (output_.size() <= received) {
        pollfd ready{fromDoor_, POLLIN, 0};
        if (::poll(&ready, 1, 50) > 0) {
            // When the bytes could be read: reading and keeping them is the
            // reader's own time, and more bytes take longer.
            const auto came = Clock::now();
            if (!readSome(0)) {
                return std::nullopt;
            }
            if (output_.size() > received) {
                return came;
            }
        } else if (Clock::now() >= until) {
            return std::nullopt;
        }
    }
    // Reached without a read when the output was already longer on entry; the time is then that of
    // the call, not of the bytes' arrival.
    return Clock::now();
}

void DoorProcess::type(const std::string& keys) {
    // A short write counts as failure too. The constructor has set SIGPIPE to be ignored, so a
    // closed pipe shows up here as an error instead of killing the test.
    if (::write(toDoor_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("the door stopped reading");
    }
}

void DoorProcess::hangUp(bool stopReading) {
    ::close(toDoor_);
    // The -1 keeps the destructor from closing the descriptor again. For fromDoor_ it also turns
    // readSome() into a plain pause, since poll() skips negative descriptors.
    toDoor_ = -1;
    if (stopReading) {
        ::close(fromDoor_);
        fromDoor_ = -1;
    }
}

void DoorProcess::signal(int number) {
    ::kill(pid_, number);
}

int DoorProcess::wait(std::chrono::seconds patience) {
    const auto until = Clock::now() + patience;
    while (Clock::now() < until) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The pid is reaped and may be reused by the system, so the destructor must not signal
            // it.
            pid_ = -1;
            // Collects what the door sent just before it ended, until nothing more is ready or the
            // stream is closed.
            while (readSome(0)) {
                if (output_.empty()) {
                    break;
                }
                pollfd fd{fromDoor_, POLLIN, 0};
                if (::poll(&fd, 1, 0) <= 0) {
                    break;
                }
            }
            // Death by a signal is reported the way a shell does: SIGKILL, number 9, gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // Reading while waiting keeps the door from blocking on a full pipe and never reaching its
        // exit.
        readSome(50);
    }
    // The door is left running here; the caller may wait again, or the destructor kills it.
    return -1;
}

}  // namespace sky::testing
