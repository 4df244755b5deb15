// The caller on a serial port driven directly (COM1..COM4 are /dev/ttyS0..3):
// raw bytes, RTS/CTS and XON/XOFF flow control, carrier from the modem's DCD
// line. The speed and framing stay as the host left them.
#pragma once

#include <memory>
#include <string>

#include "platform/fd_line.hpp"
#include "platform/terminal_mode.hpp"

namespace sky::platform {

class SerialLine final : public FdLine {
public:
    // A device that cannot be opened, or is no terminal, gives a line
    // without carrier that was never opened.
    SerialLine(const std::string& path, std::shared_ptr<NodeEvents> events);
    ~SerialLine() override;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    bool opened() const { return opened_; }
    // The errno that kept a line from opening, 0 once it did.
    int openError() const { return openError_; }
    bool mayCarryTelnet() const override { return false; }

private:
    struct Opening {
        int fd = -1;
        int error = 0;
    };
    static Opening openDevice(const std::string& path);
    SerialLine(Opening opening, std::shared_ptr<NodeEvents> events);

    bool modemCarrier() override;
    void release() override;

    SavedTermios saved_;
    bool modemLines_ = false;
    bool opened_ = false;
    int openError_ = 0;
};

}  // namespace sky::platform
