#include "doubles/visit.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "frame/door.hpp"

namespace sky::testing {

NodeDirectory::NodeDirectory() {
    // mkdtemp writes the name it chose over the X's, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "skyhol-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

NodeDirectory::~NodeDirectory() {
    // The directory is left before it is removed, and errors go to a code because a destructor
    // must not throw.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void NodeDirectory::write(const std::string& name, const std::string& contents) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary);
    out << contents;
}

std::string NodeDirectory::read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool NodeDirectory::exists(const std::string& name) const {
    return std::filesystem::exists(path_ + "/" + name);
}

namespace {

template <std::size_t N>
std::string joinLines(const std::array<std::string, N>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

}  // namespace

std::string DropFile::text() const {
    return joinLines(lines);
}

std::string Configuration::text() const {
    return joinLines(lines);
}

Visit::Visit() = default;

Visit::Visit(terminal::WallTime start) : clock(start) {}

int Visit::run(const std::string& commandTail, const Release& release) {
    return frame::runDoor(release, commandTail, devices());
}

void asRunningVisit(Session& s, terminal::LineOpener& opener) {
    s.bell = "\a";
    s.formFeed = "\f";
    s.programTitle = "SKYHOLLOW IGM DOOR";
    s.programVersion = s.release.identity.programVersion;
    s.sysopKeysArmed = true;
    s.comPort = 1;
    std::int16_t irq = 4;
    s.kit.openComm(opener, {.port = 1, .irq = irq, .handshake = 3});
    s.kit.enableCarrierEvent(true);
    s.kit.setCarrierWatch(terminal::CarrierWatch::RaiseEvent);
    s.sessionEnd = 10 * 3600 + 29 * 60;
}

// The base Visit is built before s and destroyed after it, so the devices outlive the session.
TestSession::TestSession(const Release& release) : s(release, devices()) {
    asRunningVisit(s, opener);
}

}  // namespace sky::testing
