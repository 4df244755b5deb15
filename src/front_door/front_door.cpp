#include "front_door/front_door.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "admin/file_places.hpp"
#include "base/endings.hpp"
#include "base/texts.hpp"
#include "door_files/drop_file_lines.hpp"
#include "front_door/caller_address.hpp"
#include "front_door/charset_probe.hpp"
#include "front_door/door_child.hpp"
#include "front_door/guest_drop_file.hpp"
#include "front_door/node_claim.hpp"
#include "front_door/options.hpp"
#include "front_door/stop_signals.hpp"
#include "platform/syslog_writer.hpp"
#include "session/system_log.hpp"

namespace sky::front_door {

namespace {

using Priority = platform::LinuxSystemLog::Priority;

// Exit statuses as sysexits(3) names them.
constexpr int usage = 64;
constexpr int cannotCreate = 73;
constexpr int tryAgain = 75;
constexpr int configuration = 78;

constexpr std::string_view sorry = "SKY HOLLOW cannot be played at the moment, sorry.";
constexpr std::string_view allBusy = "All nodes are busy, try again later.";
// The server's half of character mode; the client's answer also tells the
// door that it speaks telnet.
constexpr std::string_view telnetOffer = "\xff\xfb\x01\xff\xfb\x03";

constexpr auto probePatience = std::chrono::seconds(1);
constexpr int pauseMillis = 200;

void toNull(int fd) {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
    }
}

void send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::write(1, bytes.data(), bytes.size());
        if (sent <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// Unread bytes of his on a connection (a telnet client's first negotiation)
// would make the close a reset, which can lose the text on its way to him:
// read until he closes, for a second at most.
void drainCaller() {
    if (::isatty(0) != 0) {
        return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd ready{0, POLLIN, 0};
        std::array<char, 256> buffer{};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
            ::read(0, buffer.data(), buffer.size()) <= 0) {
            return;
        }
    }
}

std::string absolute(const std::string& path) {
    if (path.empty() || path.front() == '/') {
        return path;
    }
    std::array<char, 4096> here{};
    return ::getcwd(here.data(), here.size()) == nullptr ? path : std::string(here.data()) + "/" + path;
}

std::string listed(const std::vector<std::int16_t>& nodes) {
    std::string text;
    for (const std::int16_t node : nodes) {
        text += " " + std::to_string(node);
    }
    return text;
}

class Visit {
public:
    Visit() : log_("skyhol-node", platform::LinuxSystemLog::Facility::Daemon) {}

    int run(const std::vector<std::string_view>& words);

private:
    // Ends with no visit: the caller told, the sysop too.
    int refuse(int status, Priority priority, std::string_view toCaller, const std::string& toLog) {
        log_.tell(priority, toLog);
        send(std::string(toCaller) + "\r\n");
        drainCaller();
        return status;
    }
    int unavailable(const std::string& why) { return refuse(configuration, Priority::Error, sorry, why); }

    int claimNode();
    int play();
    std::string who() const {
        return (name_.empty() ? std::string() : plainAscii(name_) + " ") + fromWhere(address_);
    }
    bool pause() { return signals_.wait(pauseMillis) == 0 || signals_.stop() == 0; }

    StopSignals signals_;
    platform::LinuxSystemLog log_;
    Options options_;
    std::string door_;
    std::string address_;
    Text name_;
    std::optional<door_files::DropFile> guest_;
    std::optional<NodeClaim> claim_;
};

int Visit::run(const std::vector<std::string_view>& words) {
    const CommandLine line = parseCommandLine(words);
    const std::string defaultTemplate =
        std::filesystem::path(ownDirectory() + SKY_GUEST_TEMPLATE_FROM_PROGRAM).lexically_normal().string();
    if (!line.problem.empty()) {
        return refuse(usage, Priority::Error,
                      "skyhol-node: " + line.problem + " (skyhol-node --help tells the options)",
                      "bad command line: " + plainAscii(line.problem));
    }
    if (line.answer != CommandLine::Answer::Visit) {
        send(line.answer == CommandLine::Answer::Help ? helpText(defaultTemplate) : versionText());
        return 0;
    }
    options_ = line.options;
    address_ = callerAddress(0, std::getenv(peerVariable));

    // Everything is found before the node is taken, and by full path, since
    // the door runs in LORD's directory.
    door_ = findDoor(options_.door);
    if (door_.empty()) {
        return unavailable("the door program cannot be found or run");
    }
    const std::string templateFile =
        absolute(options_.templateFile.empty() ? defaultTemplate : options_.templateFile);
    if (::chdir(options_.lordDirectory.c_str()) != 0 || ::access(".", W_OK) != 0) {
        return unavailable("LORD's directory " + plainAscii(options_.lordDirectory) +
                           " is not a directory this user may write");
    }
    if (!options_.hostNode) {
        try {
            guest_ = guestDropFile(templateFile);
        } catch (const ProgramError&) {
            return unavailable("the template " + plainAscii(templateFile) + " cannot be read");
        }
        if (!guest_) {
            return unavailable("the template " + plainAscii(templateFile) + " has fewer than fourteen lines");
        }
        name_ = callerName(*guest_);
    }
    return claimNode();
}

int Visit::claimNode() {
    const std::string lockFile = admin::findDoorFiles("").lockFile();
    const Pause pause = [this] { return this->pause(); };
    std::vector<std::int16_t> others;
    try {
        if (options_.hostNode) {
            claim_ = claimHostNode(lockFile, *options_.hostNode, pause);
        } else {
            NodeSearch search = claimFreeNode(lockFile, "./", options_.firstNode, options_.lastNode, pause);
            claim_ = std::move(search.claim);
            others = search.others;
        }
    } catch (const ProgramError& error) {
        return unavailable("cannot lock " + plainAscii(lockFile) + ": " + session::failureReason(error));
    }
    if (signals_.stop() != 0) {
        return 128 + signals_.stop();
    }
    if (!claim_ && options_.hostNode) {
        const std::string node = std::to_string(*options_.hostNode);
        return refuse(tryAgain, Priority::Notice, "Node " + node + " is busy, try again later.",
                      "node " + node + " is busy; turned away a caller " + fromWhere(address_));
    }
    if (!claim_) {
        return refuse(tryAgain, Priority::Warning, allBusy,
                      "all nodes " + std::to_string(options_.firstNode) + " to " +
                          std::to_string(options_.lastNode) + " are busy" +
                          (others.empty() ? "" : " (drop files of others on nodes" + listed(others) + ")") +
                          "; turned away a caller " + fromWhere(address_));
    }
    return play();
}

int Visit::play() {
    const std::string node = std::to_string(claim_->node());
    const std::string dropFile = door_files::dropFileName(claim_->node());
    if (guest_) {
        try {
            writeGuestDropFile(dropFile, *guest_);
        } catch (const ProgramError&) {
            ::unlink(dropFile.c_str());
            return refuse(cannotCreate, Priority::Error, sorry,
                          "node " + node + ": the drop file " + dropFile + " cannot be written");
        }
    } else {
        try {
            name_ = callerName(door_files::readDropFile(dropFile, door_files::DropLine::RealLastName));
        } catch (const ProgramError&) {
            // The door tells the sysop of a host's drop file it cannot read.
        }
    }
    // Only what this made goes at the end: the door's logs, player file and
    // mail, and the host's drop file, stay.
    const auto finish = [&] {
        if (guest_) {
            ::unlink(dropFile.c_str());
        }
        claim_.reset();
    };

    if (options_.telnet) {
        send(telnetOffer);
    }
    std::vector<std::string> arguments{node};
    std::string found;
    CharsetChoice charset = options_.charset;
    if (charset == CharsetChoice::Auto) {
        const bool utf8 = probeCharset(0, 1, probePatience) == terminal::LineCharset::Utf8;
        charset = utf8 ? CharsetChoice::Utf8 : CharsetChoice::Cp437;
        found = utf8 ? ", his terminal found to show UTF-8" : ", his terminal found to show CP437";
    }
    if (charset == CharsetChoice::Utf8) {
        arguments.emplace_back("--utf8");
    } else if (charset == CharsetChoice::Cp437) {
        arguments.emplace_back("--cp437");
    }
    // A stop that came while the node was taken ends the visit before the
    // door starts.
    if (signals_.wait(0) != 0 && signals_.stop() != 0) {
        finish();
        return 128 + signals_.stop();
    }

    const std::string program = door_.substr(door_.rfind('/') + 1);
    log_.tell(Priority::Info, "node " + node + ": " + plainAscii(program) + " starts for " + who() + found);
    const int status = runDoor(door_, arguments, signals_);
    finish();
    if (status == 0) {
        log_.tell(Priority::Info, "node " + node + ": the visit of " + who() + " has ended");
    } else {
        log_.tell(Priority::Warning, "node " + node + ": " + plainAscii(program) + " ended with status " +
                                         std::to_string(status) + ", the visit of " + who());
    }
    return status;
}

}  // namespace

int runFrontDoor(const std::vector<std::string_view>& words) {
    // inetd hands the connection over as standard error too: nothing may
    // reach it, not even what the door might say there.
    toNull(2);
    Visit visit;
    return visit.run(words);
}

}  // namespace sky::front_door
