// A visit's terminal alone, on scripted devices: for the terminal's own
// operations, without a session or a release above it.
#pragma once

#include "doubles/scripted_devices.hpp"
#include "terminal/input.hpp"
#include "terminal/terminal.hpp"

namespace sky::testing {

// Makes `t` what a visit's terminal is once start-up is done: control texts,
// 0.57's identity, sysop keys live, the line open as COM1 and watched, and
// 29 minutes left at the clock's start.
void asRunningTerminal(terminal::Terminal& t, terminal::LineOpener& opener);

// A terminal of its own, running as above, reading keys by `rules`.
class TestTerminal : public ScriptedDevices {
public:
    explicit TestTerminal(const terminal::InputRules& rules = terminal::inputRules);
    terminal::Terminal term;
};

}  // namespace sky::testing
