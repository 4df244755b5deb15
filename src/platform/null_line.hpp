// The line of a local logon: nobody is remote, so sends go nowhere, nothing
// is ever waiting and the carrier never drops.
#pragma once

#include "terminal/devices.hpp"

namespace sky::platform {

class NullLine final : public terminal::Line {
public:
    void send(std::string_view) override {}
    void flush() override {}
    bool carrier() override { return true; }
    bool dataWaiting() override { return false; }
    std::uint8_t readByte() override { return 0; }
    void takeInNow() override {}
    bool mayCarryTelnet() const override { return false; }
    void close() override {}
};

}  // namespace sky::platform
