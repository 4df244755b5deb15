// A whole visit in-process: a scratch node directory to run in, the scripted
// devices, and builders for the host's drop file and the sysop's
// configuration.
#pragma once

#include <array>
#include <string>

#include "doubles/scripted_devices.hpp"
#include "releases/release.hpp"
#include "session/session.hpp"

namespace sky::testing {

// 0.57, 0.54 and 0.53, in that order, for what runs in each release.
inline std::array<const Release*, 3> everyRelease() {
    return {&releases::release057(), &releases::release054(), &releases::release053()};
}

// A temporary directory that is the current directory while it lives.
class NodeDirectory {
public:
    NodeDirectory();
    ~NodeDirectory();
    NodeDirectory(const NodeDirectory&) = delete;
    NodeDirectory& operator=(const NodeDirectory&) = delete;

    void write(const std::string& name, const std::string& contents) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

// The fourteen lines of INFO.<node>, ready to edit.
struct DropFile {
    std::array<std::string, 14> lines{"7",     "3", "NO RIP", "FAIRY NO", "30", "Bram",   "JOHN",
                                      "SMITH", "1", "38400",  "38400",    "",   "ONLINE", "NORMAL"};
    std::string text() const;  // CR LF after every line
};

// The ten lines of SKYHOL.DEF.
struct Configuration {
    std::array<std::string, 10> lines{"C:\\LORD\\", "", "TEST BBS", "Jane", "Doe", "YES", "NO", "", "", "10"};
    std::string text() const;
};

class Visit : public ScriptedDevices {
public:
    using ScriptedDevices::ScriptedDevices;

    // Runs the door to its end and returns its exit status.
    int run(const std::string& commandTail = "1", const Release& release = releases::release057());
};

// Makes `s` what a running visit's session is once start-up is done: its
// terminal as asRunningTerminal leaves it, with the release's identity.
void asRunningVisit(Session& s, terminal::LineOpener& opener);

// A session of its own for testing single operations, its line open as COM1
// with the carrier watched.
class TestSession : public Visit {
public:
    explicit TestSession(const Release& release = releases::release057());
    Session s;
};

}  // namespace sky::testing
