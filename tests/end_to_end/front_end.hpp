// What the tests of real front ends share: finding the tools (skipping when
// one is missing, failing under CI), programs they start and end by pid, the
// demo node to play in, and the messenger mail read back.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "doubles/text_helpers.hpp"

namespace sky::testing {

// The tools' full paths by name, and which ones are missing.
struct Tools {
    std::map<std::string, std::string> path;
    std::string missing;  // empty when all were found
    const std::string& operator[](const std::string& name) const { return path.at(name); }
};
Tools findTools(const std::vector<std::string>& names);
bool underCi();

// Skips the test, or fails it under CI, when something it needs is absent.
#define SKY_NEEDS(what)                                       \
    do {                                                      \
        if (const std::string why_ = (what); !why_.empty()) { \
            if (::sky::testing::underCi()) {                  \
                FAIL() << why_;                               \
            }                                                 \
            GTEST_SKIP() << why_;                             \
        }                                                     \
    } while (false)

// One end of a byte stream the test reads and writes, with bounded waits.
class Stream {
public:
    explicit Stream(int fd = -1) : fd_(fd) {}
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Reads until `text` comes after what earlier waits found, so a prompt
    // shown again is waited for again; false when the other side closed or
    // `patience` ran out first.
    bool waitFor(const std::string& text, std::chrono::seconds patience = std::chrono::seconds(30));
    // The first of `texts` in the output at or after `from`, reading until
    // one comes: its index, with `from` moved past it; -1 when the other
    // side closed or `patience` ran out first.
    int waitForAny(const std::vector<std::string>& texts, std::size_t& from,
                   std::chrono::seconds patience = std::chrono::seconds(30));
    // Reads for as long as bytes come within `quiet` (bounded by `patience`).
    void readWhileBusy(std::chrono::milliseconds quiet, std::chrono::seconds patience);
    bool type(const std::string& keys);
    void close();
    void adopt(int fd) {
        close();
        fd_ = fd;
    }

    int fd() const { return fd_; }
    const std::string& output() const { return output_; }
    // False at end of file or an error.
    bool readSome(int timeoutMs);

private:
    int fd_;
    std::string output_;
    std::size_t seen_ = 0;
};

// A program this test started, ended by its pid if it outlives the test.
class Child {
public:
    enum class Through {
        Terminal,       // a new pseudo-terminal; its master is the stream
        StandardError,  // the stream reads its standard error
        Output,         // the stream reads its standard output and error
    };
    Child(std::vector<std::string> words, Through through);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // True once the program has ended within `patience`; its output keeps
    // being read meanwhile.
    bool ended(std::chrono::seconds patience);
    int status() const { return status_; }
    bool started() const { return pid_ > 0 && stream.fd() >= 0; }
    pid_t pid() const { return pid_; }

    Stream stream;

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// Runs a short command to its end; its standard output and error, or
// nothing when it failed or did not end within `patience`.
std::optional<std::string> runToEnd(const std::vector<std::string>& words,
                                    std::chrono::seconds patience = std::chrono::seconds(10));

// A loopback TCP port that was free a moment ago; empty when none was.
std::string freePort();
// A connection to `port` on loopback, or -1.
int connectTo(const std::string& port);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

// A copy of the demo node in `dir`, its drop file's lines (from 0) replaced
// by `lines`.
void makeNode(const std::string& dir, const std::map<int, std::string>& lines);

// The command lines of the last messenger mail in `mailText`: code (the
// character after the backtick) to amount. Nothing when there is no mail.
using MailCommands = std::map<char, long>;
std::optional<MailCommands> mailCommands(const std::string& mailText);

// The integer that follows `label` in `text` after its last occurrence, with
// colour sequences and blanks skipped.
std::optional<long> numberAfter(const std::string& text, const std::string& label);

}  // namespace sky::testing
