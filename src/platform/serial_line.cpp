#include "platform/serial_line.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace sky::platform {

SerialLine::Opening SerialLine::openDevice(const std::string& path) {
    if (path.empty()) {
        return {-1, ENODEV};
    }
    // Non-blocking, or the open would wait for a carrier that may never come.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    return {fd, fd < 0 ? errno : 0};
}

SerialLine::SerialLine(const std::string& path, std::shared_ptr<NodeEvents> events)
    : SerialLine(openDevice(path), std::move(events)) {}

SerialLine::SerialLine(Opening opening, std::shared_ptr<NodeEvents> events)
    : FdLine(opening.fd, opening.fd, std::move(events)), openError_(opening.error) {
    const int fd = opening.fd;
    if (fd < 0) {
        return;
    }
    if (!saved_.save(fd)) {
        openError_ = errno != 0 ? errno : ENOTTY;
        lose();
        return;
    }
    termios settings = saved_.original();
    makeRaw(settings, Framing::AsFound);
    settings.c_cflag |= CRTSCTS;
    settings.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);  // so a dropped DCD hangs the port up
    settings.c_iflag |= IXON | IXOFF;
    saved_.apply(settings);
    int status = 0;
    // A pseudo-terminal or a three-wire port has no modem lines to ask.
    modemLines_ = ioctl(fd, TIOCMGET, &status) == 0;
    opened_ = true;
}

SerialLine::~SerialLine() {
    close();
}

bool SerialLine::modemCarrier() {
    int status = 0;
    if (!modemLines_ || ioctl(inFd(), TIOCMGET, &status) != 0) {
        return true;
    }
    return (status & TIOCM_CD) != 0;
}

void SerialLine::release() {
    saved_.restore();
    if (inFd() >= 0) {
        ::close(inFd());
    }
}

}  // namespace sky::platform
