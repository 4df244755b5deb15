#include "players/visit_lock.hpp"

#include <memory>

#include "base/endings.hpp"
#include "base/node_lock_file.hpp"
#include "door_files/file_names.hpp"
#include "session/session.hpp"
#include "session/system_log.hpp"
#include "terminal/events.hpp"
#include "terminal/time.hpp"

namespace sky::players {

namespace {

// The tool holds the lock while it rewrites the player file, a matter of a
// moment; a tool stopped in the middle must not keep callers out.
constexpr int longestWaitSeconds = 10;

}  // namespace

Text visitLockPath(const Session& s) {
    return s.setUp.gameDirectory() + Text(door_files::visitLockFileName);
}

void holdVisitLock(Session& s) {
    const Text path = visitLockPath(s);
    std::unique_ptr<VisitLockFile> lock;
    try {
        lock = std::make_unique<VisitLockFile>(path, VisitLockFile::Use::Node);
        const double giveUp = terminal::clockMillis(s) + longestWaitSeconds * 1000.0;
        while (!lock->tryHoldNode(s.nodeNumber)) {
            if (terminal::clockMillis(s) >= giveUp) {
                session::tellSystemLog(
                    s, session::Severity::Warning,
                    plainAscii(path) + " stayed locked by skyhol-admin; the visit goes on without it");
                return;
            }
            terminal::waitSeconds(s, 1);
        }
    } catch (const ProgramError& error) {
        session::tellSystemLog(s, session::Severity::Warning,
                               "cannot lock " + plainAscii(path) + ": " + session::failureReason(error) +
                                   "; the visit goes on, unseen by skyhol-admin");
        return;
    }
    s.playerFile.visitLock = std::move(lock);
}

void releaseVisitLock(Session& s) {
    s.playerFile.visitLock.reset();
}

}  // namespace sky::players
