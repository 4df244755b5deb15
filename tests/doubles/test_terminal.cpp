#include "doubles/test_terminal.hpp"

#include <cstdint>

namespace sky::testing {

void asRunningTerminal(terminal::Terminal& t, terminal::LineOpener& opener) {
    t.bell = "\a";
    t.formFeed = "\f";
    t.programTitle = "SKYHOLLOW IGM DOOR";
    t.programVersion = "v 0.57 ";
    t.sysopKeysArmed = true;
    t.comPort = 1;
    std::int16_t irq = 4;
    t.kit.openComm(opener, {.port = 1, .irq = irq, .handshake = 3});
    t.kit.enableCarrierEvent(true);
    t.kit.setCarrierWatch(terminal::CarrierWatch::RaiseEvent);
    t.sessionEnd = 10 * 3600 + 29 * 60;
}

TestTerminal::TestTerminal(const terminal::InputRules& rules) : term(rules, devices()) {
    asRunningTerminal(term, opener);
}

}  // namespace sky::testing
