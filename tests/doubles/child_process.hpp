// Running a piece of a test in a child process: to drop root for permission
// checks (root ignores permission bits), to mount a small disk in a private
// mount namespace, or to be killed. The child reports what it saw as a text.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace sky::testing {

struct ChildOutcome {
    bool ran = false;    // false: the machine could not set the child up
    std::string report;  // what the body returned, or why it could not run
};

// Ends the child when what it needs is out of reach here (no root, no mount).
[[noreturn]] inline void unsupportedInChild(std::string_view why) {
    (void)!::write(STDOUT_FILENO, why.data(), why.size());
    _exit(77);
}

// The user a root test runs its permission checks as.
inline constexpr uid_t unprivilegedId = 65534;

// Takes root's privileges away for good; a child of an ordinary user is one.
inline void becomeOrdinaryUser() {
    if (::geteuid() != 0) {
        return;
    }
    if (::setgroups(0, nullptr) != 0 || ::setgid(unprivilegedId) != 0 || ::setuid(unprivilegedId) != 0) {
        unsupportedInChild("cannot drop root to an unprivileged user");
    }
    // A scratch directory under one closed to others (a TMPDIR of mode
    // 0700 up the path) is out of his reach, and so is the test.
    char here[4096];
    const char* temp = std::getenv("TMPDIR");
    const std::string scratch = temp != nullptr && *temp != '\0' ? temp : "/tmp";
    const char* cwd = ::getcwd(here, sizeof here);
    if (cwd == nullptr || ::access(cwd, X_OK) != 0 || ::access(scratch.c_str(), W_OK | X_OK) != 0) {
        unsupportedInChild("the unprivileged user cannot reach " + std::string(cwd == nullptr ? "?" : cwd) +
                           " or " + scratch + ": set TMPDIR to a directory open to all users");
    }
}

// Gives `path` to that user, so that a child which drops root can still work
// in it: he may have nowhere else to write. An ordinary user keeps his own.
inline void handToOrdinaryUser(const std::string& path) {
    if (::geteuid() == 0) {
        (void)!::chown(path.c_str(), unprivilegedId, unprivilegedId);
    }
}

// Runs `body` in a child and returns its text. The child is bounded by an
// alarm, so a hang ends as a report instead of a stuck test run.
inline ChildOutcome inChild(const std::function<std::string()>& body) {
    int report[2];
    if (::pipe(report) != 0) {
        return {true, "pipe failed"};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        ::dup2(report[1], STDOUT_FILENO);
        ::alarm(30);
        std::string text;
        try {
            text = body();
        } catch (...) {
            text = "the body threw";
        }
        (void)!::write(STDOUT_FILENO, text.data(), text.size());
        _exit(0);
    }
    ::close(report[1]);
    ChildOutcome outcome;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            outcome.report.append(buffer, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(report[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.ran = !(WIFEXITED(status) && WEXITSTATUS(status) == 77);
    if (!WIFEXITED(status)) {
        outcome.report += " [child ended by signal " + std::to_string(WTERMSIG(status)) + "]";
    }
    return outcome;
}

inline bool inContinuousIntegration() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace sky::testing

// A check the machine cannot make is skipped with the reason, except in CI,
// where it must run.
#define SKY_REQUIRE_CHILD_RAN(outcome)                       \
    do {                                                     \
        if (!(outcome).ran) {                                \
            if (::sky::testing::inContinuousIntegration()) { \
                FAIL() << (outcome).report;                  \
            }                                                \
            GTEST_SKIP() << (outcome).report;                \
        }                                                    \
    } while (false)
