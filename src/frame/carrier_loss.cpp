#include "frame/carrier_loss.hpp"

#include <string>

#include "frame/drop_file.hpp"
#include "players/player_file.hpp"
#include "session/logs.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"

namespace sky::frame {

using terminal::localLine;

void armCarrierWatch(Session& s) {
    if (s.comPort != 0) {
        s.kit.setCarrierWatch(terminal::CarrierWatch::RaiseEvent);
        // A caller gone before the watch began, or a port that never opened,
        // ends the visit here: before the first screen, so nothing of his
        // day is spent on a visit he cannot see.
        s.kit.checkCarrier();
    }
}

void onCarrierLost(Session& s) {
    s.screen.clearWindow();
    localLine(s, "");
    localLine(s, "");
    terminal::localBell(s);
    localLine(s, std::string(18, ' ') + ">>>>   Loss of Carrier has been detected   <<<<", 13);
    localLine(s, "");
    localLine(s, std::string(32, ' ') + "Returning to LORD.....", 15);
    if (s.callerName.empty()) {
        // Ended before the drop file was read, in a debug listing ahead of
        // it: the line names the caller all the same.
        nameCallerAhead(s);
    }
    session::appendCarrierLine(s);
    if (s.kit.portShut()) {
        // He never reached the door: a record made for him at start-up
        // would spend his day all the same.
        players::takeBackNewRecord(s, "whose line never opened");
    }
    terminal::waitSeconds(s, 1);
}

}  // namespace sky::frame
