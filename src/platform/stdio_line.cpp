/*
 * Puts the terminals behind the two descriptors in raw mode for the line's life and gives back
 * their settings in release(), closing neither; a descriptor that is no terminal is left as it is.
 */
#include "platform/stdio_line.hpp"

namespace sky::platform {

namespace {

void enterRaw(SavedTermios& saved, int fd) {
    if (saved.save(fd)) {
        termios raw = saved.original();
        makeRaw(raw);
        saved.apply(raw);
    }
}

}  // namespace

StdioLine::StdioLine(int inFd, int outFd, std::shared_ptr<NodeEvents> events)
    : FdLine(inFd, outFd, std::move(events)) {
    const auto inDevice = terminalDevice(inFd);
    const auto outDevice = terminalDevice(outFd);
    if (inDevice) {
        enterRaw(input_, inFd);
    }
    // Saving the same terminal twice would "restore" it to raw mode.
    if (outDevice && outDevice != inDevice) {
        enterRaw(output_, outFd);
    }
}

// Called here because a base destructor could no longer reach this class's release().
StdioLine::~StdioLine() {
    close();
}

void StdioLine::release() {
    output_.restore();
    input_.restore();
}

}  // namespace sky::platform
