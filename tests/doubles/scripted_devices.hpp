// The five scripted devices of one run on a virtual clock: what a visit, or
// a terminal alone, talks through in a test.
#pragma once

#include "doubles/recording_system_log.hpp"
#include "doubles/scripted_console.hpp"
#include "doubles/scripted_line.hpp"
#include "doubles/virtual_clock.hpp"
#include "terminal/devices.hpp"

namespace sky::testing {

struct ScriptedDevices {
    ScriptedDevices() = default;
    explicit ScriptedDevices(terminal::WallTime start) : clock(start) {}
    ScriptedDevices(const ScriptedDevices&) = delete;
    ScriptedDevices& operator=(const ScriptedDevices&) = delete;

    terminal::Devices devices() { return {opener, console, clock, random, systemLog}; }

    VirtualClock clock;
    ScriptedLine line{clock};
    ScriptedOpener opener{line};
    ScriptedConsole console{clock};
    ScriptedRandom random;
    RecordingSystemLog systemLog;
};

}  // namespace sky::testing
