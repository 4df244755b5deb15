/*
 * Gathers which terminals the process can reach, lets chooseConsole pick the sysop's, and attaches
 * the console to it while the node is being constructed. Both candidate terminals are opened
 * before the choice is made; the chosen descriptor passes to the console, and OpenedTerminal
 * closes whichever was not taken. The console then stays attached until the node's destructor
 * finishes it.
 */
#include "platform/linux_node.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/charset.hpp"
#include "platform/console_choice.hpp"
#include "platform/terminal_mode.hpp"

namespace sky::platform {

namespace {

// A descriptor that is closed unless it is handed on.
class OpenedTerminal {
public:
    // No path opens nothing.
    explicit OpenedTerminal(const char* path, int extraFlags = 0)
        : fd_(path != nullptr ? ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | extraFlags) : -1) {}
    ~OpenedTerminal() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenedTerminal(const OpenedTerminal&) = delete;
    OpenedTerminal& operator=(const OpenedTerminal&) = delete;
    int get() const { return fd_; }
    // Leaves -1 behind, so the destructor does not close a descriptor the console now owns.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// A serial port is only looked at, never opened: opening raises its lines.
std::optional<std::uint64_t> characterDevice(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_rdev);
}

void placeConsole(LocalConsole& console, std::string_view commandTail) {
    const ConsoleSetting setting = consoleSettingFrom(std::getenv("SKYHOL_CONSOLE"));
    const std::optional<LineAhead> ahead = readLineAhead(commandTail);
    const std::optional<LineKind> kind = ahead ? std::optional(ahead->kind) : std::nullopt;

    TerminalFacts facts;
    facts.stdinDevice = terminalDevice(STDIN_FILENO);
    facts.stdoutDevice = terminalDevice(STDOUT_FILENO);
    // An empty kind never equals Serial, so ahead holds a value here.
    if (kind == LineKind::Serial) {
        facts.serialDevice = characterDevice(serialDevicePath(ahead->port));
    }
    OpenedTerminal devTty("/dev/tty");
    facts.devTtyDevice = terminalDevice(devTty.get());
    // Non-blocking, so a path that is no terminal (a FIFO) cannot hang the
    // door before it is refused.
    OpenedTerminal named(setting.mode == ConsoleSetting::Mode::Named ? setting.path.c_str() : nullptr,
                         O_NONBLOCK);
    facts.namedDevice = terminalDevice(named.get());

    switch (chooseConsole(kind, setting, facts)) {
        case ConsoleSource::DevTty: {
            const int fd = devTty.release();
            // One descriptor is both keyboard and display; attach notes it once, so finish closes
            // it once.
            console.attach(fd, fd, true);
            break;
        }
        case ConsoleSource::Named: {
            // O_NONBLOCK served only the open; with it cleared, console writes wait for the
            // terminal instead of failing with EAGAIN.
            const int fd = named.release();
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            console.attach(fd, fd, true);
            break;
        }
        // Each stream is judged alone: one without a terminal device is passed as -1, so the
        // console may get only a keyboard or only a display. Not owned, both stay open after
        // finish.
        case ConsoleSource::Stdio:
            console.attach(facts.stdinDevice ? STDIN_FILENO : -1, facts.stdoutDevice ? STDOUT_FILENO : -1,
                           false);
            break;
        case ConsoleSource::Headless:
            console.attachHeadless();
            break;
    }
}

}  // namespace

// events_ must stay declared first: the members built after it take it in their constructors.
LinuxNode::LinuxNode(std::string_view commandTail, std::string_view programName)
    : events_(std::make_shared<NodeEvents>()),
      signals_(*events_),
      console_(events_, charsetFromEnvironment()),
      opener_(events_),
      clock_(events_),
      systemLog_(programName) {
    placeConsole(console_, commandTail);
}

LinuxNode::~LinuxNode() {
    console_.finish();
}

}  // namespace sky::platform
