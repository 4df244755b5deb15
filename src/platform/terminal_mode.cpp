/*
 * Changes a terminal's settings and puts them back. SavedTermios holds a terminal from a
 * successful save() until restore(), and its descriptor is -1 whenever it holds none, which is
 * what makes apply() fail and restore() do nothing.
 */
#include "platform/terminal_mode.hpp"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sky::platform {

void makeRaw(termios& settings, Framing framing) {
    settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                               IXON | IXOFF | IXANY | IUCLC | IMAXBEL);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    if (framing == Framing::Eight) {
        // CSIZE masks several bits, so the old size must be cleared before CS8 is set.
        settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
        settings.c_cflag |= CS8;
    }
    settings.c_cflag |= CREAD;
    // Reads come only after poll() said a byte is there.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
}

std::optional<std::uint64_t> terminalDevice(int fd) {
    if (fd < 0 || isatty(fd) == 0) {
        return std::nullopt;
    }
    unsigned int device = 0;
    if (ioctl(fd, TIOCGDEV, &device) == 0) {
        return device;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0) {
        return static_cast<std::uint64_t>(info.st_rdev);
    }
    return std::nullopt;
}

bool SavedTermios::save(int fd) {
    // Gives back a terminal held earlier before its settings are overwritten.
    restore();
    if (fd < 0 || tcgetattr(fd, &original_) != 0) {
        return false;
    }
    fd_ = fd;
    return true;
}

bool SavedTermios::apply(const termios& settings) const {
    if (fd_ < 0) {
        return false;
    }
    int result = 0;
    do {
        result = tcsetattr(fd_, TCSANOW, &settings);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

void SavedTermios::restore() {
    if (fd_ >= 0) {
        // A terminal already hung up refuses; there is nothing left to restore.
        apply(original_);
        // The destructor restores again, perhaps after the descriptor was closed and its number
        // reused; -1 keeps that call from touching it.
        fd_ = -1;
    }
}

}  // namespace sky::platform
