/*
 * Turns on carrier watching for a remote caller and, once the carrier is lost, tells the sysop on
 * the local screen alone and logs it.
 */
#include "terminal/carrier_loss.hpp"

#include <string>

#include "session/logs.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"

namespace sky::terminal {

void armCarrierWatch(Session& s) {
    // Port 0 is a local logon, with no carrier to watch.
    if (s.comPort != 0) {
        s.kit.setCarrierWatch(CarrierWatch::RaiseEvent);
    }
}

void onCarrierLost(Session& s) {
    s.screen.clearWindow();
    localLine(s, "");
    localLine(s, "");
    localBell(s);
    localLine(s, std::string(18, ' ') + ">>>>   Loss of Carrier has been detected   <<<<", 13);
    localLine(s, "");
    localLine(s, std::string(32, ' ') + "Returning to LORD.....", 15);
    session::appendCarrierLine(s);
    // A local key ends this pause early.
    waitSeconds(s, 1);
}

}  // namespace sky::terminal
