// The caller on the standard input and output a Linux BBS hands its doors.
// A terminal there is put in raw mode for the visit and restored after it.
#pragma once

#include <memory>

#include "platform/fd_line.hpp"
#include "platform/terminal_mode.hpp"

namespace sky::platform {

class StdioLine final : public FdLine {
public:
    // The descriptors stay open: they belong to whoever started the door.
    StdioLine(int inFd, int outFd, std::shared_ptr<NodeEvents> events);
    ~StdioLine() override;
    StdioLine(const StdioLine&) = delete;
    StdioLine& operator=(const StdioLine&) = delete;

    // The BBS may be a telnet server that hands the door its connection.
    bool mayCarryTelnet() const override { return true; }

private:
    void release() override;

    SavedTermios input_;
    SavedTermios output_;
};

}  // namespace sky::platform
