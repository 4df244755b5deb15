// What tells the three releases of the door apart. Each program is built with
// one of these profiles; everything not named here is common to all three.
#pragma once

#include <string_view>

namespace sky::releases {

struct Release {
    std::string_view programVersion;
    std::string_view buildDate;
    // The main menu offers the High Chancellor.
    bool chancellor = true;
    // The interrupt line is chosen from the COM port (and the board name).
    bool irqSelection = true;
    // The node log entry block names the board and the FOSSIL variant.
    bool fullEntryLog = true;
    // ENTER ends an input; otherwise it is a key like any other.
    bool enterEndsInput = true;
    // Bells sounded when a needed file is missing.
    int missingFileBells = 2;
};

const Release& release057();

}  // namespace sky::releases
