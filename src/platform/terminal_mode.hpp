// Terminal settings for the visit: raw mode, and the settings as found, kept
// to be put back on every way out.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>

namespace sky::platform {

enum class Framing { Eight, AsFound };

// No echo, no line editing, no signal keys, no flow-control keys, no output
// processing, bytes passed whole. The speed is never touched; the data bits
// and parity are too when `framing` is AsFound.
void makeRaw(termios& settings, Framing framing = Framing::Eight);

// A terminal's device number, also through /dev/tty (whose own inode would
// hide which terminal it is); nothing when `fd` is no terminal.
std::optional<std::uint64_t> terminalDevice(int fd);

// The settings of one terminal as they were found.
class SavedTermios {
public:
    SavedTermios() = default;
    ~SavedTermios() { restore(); }
    SavedTermios(const SavedTermios&) = delete;
    SavedTermios& operator=(const SavedTermios&) = delete;

    // False when `fd` is no terminal; then restore() does nothing.
    bool save(int fd);
    const termios& original() const { return original_; }
    // Applies `settings` to the saved terminal.
    bool apply(const termios& settings) const;
    // Puts the original back, once.
    void restore();

private:
    int fd_ = -1;
    termios original_{};
};

}  // namespace sky::platform
