#include "frame/door.hpp"

#include <exception>
#include <functional>
#include <new>

#include "base/endings.hpp"
#include "frame/carrier_loss.hpp"
#include "frame/error_trap.hpp"
#include "frame/main_menu.hpp"
#include "frame/orderly_exit.hpp"
#include "frame/start_up.hpp"
#include "players/player_file.hpp"
#include "session/lock_wait_service.hpp"
#include "session/system_log.hpp"
#include "terminal/events.hpp"

namespace sky::frame {

namespace {

using Step = std::function<void()>;

// What runs after `step` ended by throwing; empty when the program is done.
// `enteredDoor` turns true once start-up is over.
Step endingAfter(Session& s, const Step& step, const bool& enteredDoor) {
    try {
        step();
        return {};
    } catch (const ReturnRequested&) {
        if (s.ending != Ending::None) {
            return {};
        }
        s.ending = Ending::Orderly;
        return [&s] { returnToHost(s); };
    } catch (const CarrierLost&) {
        if (s.ending == Ending::CarrierLoss || s.ending == Ending::ErrorTrap) {
            return {};
        }
        s.ending = Ending::CarrierLoss;
        s.kit.enableCarrierEvent(false);
        return [&s] { onCarrierLost(s); };
    } catch (const ProgramError& error) {
        if (s.ending == Ending::ErrorTrap) {
            return {};
        }
        s.ending = Ending::ErrorTrap;
        s.kit.enableCarrierEvent(false);
        // The trap shows a code; which link it was only the system log can say.
        if (!error.refusedLink.empty()) {
            session::reportFileFailure(s, "cannot open", error.refusedLink, error);
        }
        // A failed start-up has spent nothing of the caller's day: a record
        // the search made for him goes back before the trap, which may end
        // at once on the disk that failed.
        const bool startingUp = !enteredDoor;
        return [&s, error, startingUp] {
            if (startingUp) {
                players::takeBackNewRecord(s, "whose start-up failed");
            }
            onProgramError(s, error.code, error.cause);
        };
    } catch (const ProgramEnded&) {
        return {};
    } catch (const std::bad_alloc&) {
        return endingAfter(
            s, [] { throw ProgramError{errors::outOfMemory}; }, enteredDoor);
    } catch (const std::exception&) {
        return endingAfter(
            s, [] { throw ProgramError{errors::internalError}; }, enteredDoor);
    }
}

}  // namespace

int runDoor(const Release& release, std::string_view commandTail, terminal::Devices devices,
            terminal::LineCharset charset) {
    Session s(release, devices);
    s.lineCharset = charset;
    session::VisitLockWaiter lockWaiter(s);
    const LockWaiterScope waiting(lockWaiter);
    bool enteredDoor = false;
    Step step = [&s, &enteredDoor, commandTail] {
        startUp(s, commandTail);
        enteredDoor = true;
        mainLoop(s);
    };
    while (step) {
        step = endingAfter(s, step, enteredDoor);
    }
    try {
        s.kit.closeComm();
        s.dev.console.show(s.screen, true);
    } catch (...) {
        // Nothing is left to tell anyone; the host takes over.
    }
    return 0;
}

}  // namespace sky::frame
