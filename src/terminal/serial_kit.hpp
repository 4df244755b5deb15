// The caller's line as the door drives it: open, send, look for and read
// received bytes, discard input, watch the carrier and close. Loss of
// carrier, once watched for, is raised as CarrierLost.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "terminal/devices.hpp"

namespace sky::terminal {

class SerialKit {
public:
    // Port 0 opens nothing: sends are dropped and nothing is ever waiting.
    void openComm(LineOpener& opener, std::int16_t port, std::int16_t& irq, std::int16_t dataBits,
                  std::int16_t parity, std::int32_t speed, std::int16_t handshake, std::int16_t fossil);
    // 0: ignore the carrier; 2: its loss raises the carrier-lost event.
    void setCarrierWatch(std::int16_t mode) { watchMode_ = mode; }
    // Whether the carrier-lost event may be raised at all.
    void enableCarrierEvent(bool enabled) { eventEnabled_ = enabled; }

    void sendText(std::string_view text);
    std::int16_t dataWaiting();
    std::int16_t readByte();
    void flushInput();
    // Pushes out what sendText buffered; called before every wait.
    void flush();
    void closeComm();

    // Raises the carrier-lost event when the watch is on and the caller gone.
    void checkCarrier();

private:
    bool carrierLostNow();

    std::unique_ptr<Line> line_;
    std::int16_t watchMode_ = 2;
    bool eventEnabled_ = false;
};

}  // namespace sky::terminal
