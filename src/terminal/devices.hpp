// The five seams between the door and the machine it runs on: the caller's
// line, the node's local console, the clock, the random generator and the
// system log. The Linux versions live in platform/, the scripted ones in
// tests/doubles/.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sky::terminal {

class Screen;

// How the door was asked to open the caller's line.
struct LineSettings {
    std::int16_t port = 0;  // 0 = local logon, 1..4 = COM1..COM4
    std::int16_t irq = 0;
    std::int16_t dataBits = 0;
    std::int16_t parity = 0;
    std::int32_t speed = 0;  // 0 = keep what the host left
    std::int16_t handshake = 0;
    bool fossil = false;
};

// The caller's connection. Sends may be buffered until flush(); the byte
// stream is exactly what was sent, in order.
class Line {
public:
    virtual ~Line() = default;
    // Dropped once the carrier is gone.
    virtual void send(std::string_view bytes) = 0;
    virtual void flush() = 0;
    // False once the caller is gone (hang-up, end of input, failed write).
    virtual bool carrier() = 0;
    virtual bool dataWaiting() = 0;
    // Only called after dataWaiting() said yes.
    virtual std::uint8_t readByte() = 0;
    // Asks the device at once for what has come in, however recently it last
    // looked (dataWaiting() may look only every few milliseconds); what it
    // finds is handed out by dataWaiting() and readByte() as usual. For the
    // discard before a prompt, which must drop everything already received.
    virtual void takeInNow() = 0;
    // True when telnet commands may travel in the byte stream, a BBS's
    // standard input and output being perhaps a telnet server's; a serial
    // port carries only the caller's own bytes. Fixed for the line's life.
    virtual bool mayCarryTelnet() const = 0;
    // Gives the device back as it was found. Harmless when called twice.
    virtual void close() = 0;
};

// Why there is no line: the device the door tried, and the errno that
// kept it shut.
struct LineFailure {
    std::string device;
    int cause = 0;
};

// The line, or, when it is null, why.
struct OpenedLine {
    std::unique_ptr<Line> line;
    LineFailure failure;
};

class LineOpener {
public:
    virtual ~LineOpener() = default;
    // No line when the port cannot be opened at all; a line that opens
    // reports its carrier as found.
    virtual OpenedLine open(const LineSettings& settings) = 0;
    // Whether the caller has already left the line open() would give for
    // `settings`, told without opening it or taking a byte from it, for a
    // wait before the line is open. False when it cannot be told.
    virtual bool callerLeft(const LineSettings& settings) {
        (void)settings;
        return false;
    }
};

enum class KeyKind : std::uint8_t { Byte, F1, F2, F10 };

struct LocalKey {
    KeyKind kind = KeyKind::Byte;
    std::uint8_t byte = 0;  // CP437 byte when kind is Byte
    friend bool operator==(const LocalKey&, const LocalKey&) = default;
};

// The node's own screen and keyboard.
class ConsoleDevice {
public:
    virtual ~ConsoleDevice() = default;
    // The next key pressed on the local keyboard, without waiting.
    virtual std::optional<LocalKey> readKey() = 0;
    // Make the sysop's view match the screen model. With settle false the
    // device may defer the drawing, holding on to `screen` until it draws;
    // settle true is a promise that nothing changes for a while (the door is
    // about to wait), so draw now.
    virtual void show(const Screen& screen, bool settle) = 0;
    virtual void bell() = 0;
    // True once the node is being shut down (the BBS asked the door to end).
    virtual bool closing() = 0;
};

// The local wall clock, whole seconds and their fraction.
struct WallTime {
    int year = 1996;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    // Days since an arbitrary fixed day; lets the time of day carry over
    // midnight.
    std::int64_t dayNumber = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual WallTime now() = 0;
    // Block for at most `longest`; may return early when a line byte, a
    // local key or a hang-up might be waiting. Never busy-waits.
    virtual void sleepFor(std::chrono::milliseconds longest) = 0;
};

class Random {
public:
    virtual ~Random() = default;
    virtual void seed(double timeOfDay) = 0;
    // A uniform fraction 0 <= r < 1.
    virtual float fraction() = 0;
};

// Where a failure goes that the sysop must learn and the door's own logs
// cannot hold: they cannot be written, or the cause lies outside them (the
// caller's port would not open). One line a report, plain ASCII, naming
// the node, the file or device and the reason.
class SystemLog {
public:
    enum class Severity : std::uint8_t { Warning, Error };
    virtual ~SystemLog() = default;
    // Never fails the visit and never holds it up for long.
    virtual void report(Severity severity, std::string_view line) = 0;
};

}  // namespace sky::terminal

namespace sky::terminal {

// The five seams of one run, as the program's main hands them over.
struct Devices {
    LineOpener& lines;
    ConsoleDevice& console;
    Clock& clock;
    Random& random;
    SystemLog& systemLog;
};

}  // namespace sky::terminal
