#include "frame/start_up.hpp"

#include "base/endings.hpp"
#include "base/identity.hpp"
#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "frame/carrier_loss.hpp"
#include "frame/configuration.hpp"
#include "frame/drop_file.hpp"
#include "players/player_file.hpp"
#include "session/logs.hpp"
#include "session/screen_files.hpp"
#include "session/session.hpp"
#include "session/system_log.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/time.hpp"

namespace sky::frame {

namespace {

using terminal::localLine;
using terminal::localText;

void showBanner(Session& s) {
    s.screen.clearAll();
    localLine(s, "", 15);
    localText(s, s.programTitle + "  ", 10);
    localLine(s, s.programVersion, 13);
    localText(s, "Last Compiled : ", 11);
    localLine(s, s.buildDate, 12);
}

// Closes the comm kit and throws ProgramEnded, so startUp never continues past a call to it.
[[noreturn]] void refuse(Session& s) {
    localLine(s, "");
    localLine(s, "Invalid Comand line parameters.... Exiting!");
    terminal::localBell(s);
    s.kit.closeComm();
    throw ProgramEnded{};
}

void chooseInterruptLine(Session& s) {
    if (!s.release.startUp.irqSelection) {
        localText(s, "IRQ = ");
        localLine(s, "STANDARD IRQ...COM 1-4");
        s.lineSettings.fossil = false;
        return;
    }
    switch (s.comPort) {
        case 0:
            s.lineSettings.irq = 0;
            localLine(s, "0 = Local LogOn");
            break;
        case 1:
        case 3:
            s.lineSettings.irq = 4;
            break;
        case 2:
        case 4:
            s.lineSettings.irq = 3;
            break;
        default:
            s.lineSettings.irq = 0;
            break;
    }
    localText(s, "IRQ = ");
    if (trim(s.setUp.boardName()) == "KESTREL BBS") {
        if (s.comPort == 4) {
            s.lineSettings.irq = 5;
            localLine(s, numberItem(s.lineSettings.irq));
            localLine(s, "NON-STANDARD IRQ for KESTREL BBS ONLY");
        } else {
            localLine(s, numberItem(s.lineSettings.irq));
            localLine(s, "STANDARD IRQ...COM1 and 2 for KESTREL BBS ONLY");
        }
    } else {
        localLine(s, numberItem(s.lineSettings.irq));
        localLine(s, "STANDARD IRQ...COM 1-4");
    }
    s.lineSettings.fossil = false;
}

void openLine(Session& s) {
    localLine(s, "");
    const Text items = numberItem(s.comPort) + "," + numberItem(s.lineSettings.irq) + "," +
                       numberItem(s.lineSettings.dataBits) + "," + numberItem(s.lineSettings.parity) + "," +
                       numberItem(s.lineSettings.speed) + "," + numberItem(s.lineSettings.handshake) + "," +
                       numberItem(s.lineSettings.fossil);
    localLine(s, "OPENING COMPORT " + items);
    terminal::waitSeconds(s, 1);
    // A RIP terminal reads CP437, its screens' texts and the door's alike.
    s.kit.setCharset(s.ripEnabled ? terminal::LineCharset::Cp437 : s.lineCharset);
    s.lineSettings.port = s.comPort;
    const auto failure = s.kit.openComm(s.dev.lines, s.lineSettings);
    // Nothing on the line or in the node log tells a port the door may not
    // open from a caller who hung up; the system log does.
    if (failure) {
        session::reportLineFailure(s, *failure);
    }
    s.kit.setCarrierWatch(terminal::CarrierWatch::Off);
    s.kit.enableCarrierEvent(true);
}

}  // namespace

void startUp(Session& s, std::string_view commandTail) {
    s.programTitle = programTitle;
    s.programVersion = s.release.identity.programVersion;
    s.buildDate = s.release.identity.buildDate;
    s.forestFightsCap = 5;
    s.humanFightsCap = 3;

    showBanner(s);

    s.commandLine = upperCase(trimLeft(commandTail));
    if (s.commandLine.empty()) {
        refuse(s);
    }
    s.dev.random.seed(terminal::clockMillis(s) / 1000.0);
    s.nodeNumber = toInt16(numericValue(trim(s.commandLine)));

    readConfiguration(s);
    s.encounterLimit = s.setUp.encounterLimit();
    if (s.setUp.debug()) {
        localText(s, " CALLER IS ON NODE : ");
        localLine(s, numberItem(s.nodeNumber));
    }
    readDropFile(s);
    players::findOrAddPlayer(s);

    s.formFeed = "\f";
    s.bell = "\a";
    s.sysopKeysArmed = true;

    s.sessionEnd = toInt32(terminal::clockSeconds(s) + (numericValue(s.timeLeftText) - 1.0) * 60.0);

    localLine(s, "");
    localText(s, "INFO.x shows : ");
    if (fossilAsked(s)) {
        localLine(s, "LORD was running under a FOSSIL DRIVER!");
        localLine(s, "");
        s.lineSettings.fossil = true;
    } else {
        localLine(s, "LORD was NOT running under a FOSSIL DRIVER!");
        localLine(s, "Using SKYHOLLOW INTERNAL COMM routines.....");
        localLine(s, "COM PORT = " + numberItem(s.comPort));
        chooseInterruptLine(s);
    }
    openLine(s);

    if (s.setUp.debug()) {
        localLine(s, "ENTERING SKYHOLLOW DOOR");
        terminal::waitSeconds(s, 1);
    }
    session::writeEntryLog(s);
    armCarrierWatch(s);
    session::sendScreen(s, "INTRO1");
}

}  // namespace sky::frame
