#include "terminal/serial_kit.hpp"

#include <utility>

#include "base/endings.hpp"
#include "terminal/cp437.hpp"

namespace sky::terminal {

namespace {

// A caller who never stops sending must not hold a discard forever.
constexpr std::size_t flushLimit = std::size_t{1} << 20;
// Bytes taken from the line at a time; the rest waits there.
constexpr std::size_t burstLimit = 1024;

}  // namespace

std::optional<LineFailure> SerialKit::openComm(LineOpener& opener, const LineSettings& asked) {
    closeComm();
    LineSettings settings = asked;
    const std::int16_t port = settings.port;
    if (settings.irq == 0 && port >= 1 && port <= 4) {
        settings.irq = (port % 2 == 1) ? 4 : 3;
    }
    OpenedLine opened = opener.open(settings);
    line_ = std::move(opened.line);
    // A local logon has no line, whatever the platform handed back.
    const bool failed = !line_ && port != 0;
    if (port == 0) {
        line_.reset();
    }
    portShut_ = failed;
    opened_ = true;
    filter_ = TelnetFilter{line_ && line_->mayCarryTelnet()};
    utf8Keys_.reset();
    burst_.clear();
    justRead_ = false;
    watchMode_ = CarrierWatch::RaiseEvent;
    if (failed) {
        return std::move(opened.failure);
    }
    return std::nullopt;
}

bool SerialKit::carrierLostNow() {
    return watchMode_ == CarrierWatch::RaiseEvent && (line_ ? !line_->carrier() : portShut_);
}

std::optional<bool> SerialKit::callerGone() {
    if (!opened_) {
        return std::nullopt;
    }
    return line_ ? !line_->carrier() : portShut_;
}

void SerialKit::checkCarrier() {
    if (eventEnabled_ && carrierLostNow()) {
        throw CarrierLost{};
    }
}

void SerialKit::sendText(std::string_view text) {
    if (!line_ || carrierLostNow()) {
        checkCarrier();
        return;  // the rest of the text is dropped
    }
    const std::string_view bytes = utf8_ ? inUtf8(text, converted_) : text;
    const bool hasFF = bytes.find('\xff') != std::string_view::npos;
    if (hasFF && filter_.mayYetBeTelnet()) {
        // A telnet client announces itself first thing: learn it before the
        // first 0xFF. Keys found on the way wait like any typed ahead.
        look();
    }
    if (hasFF && filter_.telnetCaller()) {
        line_->send(filter_.forCaller(bytes));
    } else {
        line_->send(bytes);
    }
}

void SerialKit::sendServicedByte(char byte) {
    if (utf8_ && sentAsGlyph(static_cast<std::uint8_t>(byte))) {
        if (line_) {
            line_->send(cp437Utf8(static_cast<std::uint8_t>(byte)));  // never a 0xFF
        }
    } else if (byte == '\xff') {
        sendText(std::string_view(&byte, 1));  // perhaps doubled for telnet
    } else if (line_) {
        line_->send(std::string_view(&byte, 1));
    }
}

void SerialKit::toKeys() {
    for (const std::uint8_t key : filtered_) {
        utf8Keys_.receive(key, burst_);
    }
    filtered_.clear();
}

bool SerialKit::look() {
    if (burst_.empty()) {
        // In UTF-8 a sequence cut off at the end waits for the bytes to come.
        Keys& filtered = utf8_ ? filtered_ : burst_;
        while (burst_.size() < burstLimit && line_->dataWaiting()) {
            filter_.receive(line_->readByte(), filtered);
            toKeys();
        }
        // What the line held is one arrival; one cut at the bound goes on
        // at the next look.
        if (burst_.size() < burstLimit) {
            filter_.endOfInput(filtered);
            toKeys();
        }
    }
    return !burst_.empty();
}

std::int16_t SerialKit::dataWaiting() {
    if (!line_ || carrierLostNow()) {
        checkCarrier();
        return 0;
    }
    if (justRead_) {
        justRead_ = false;
        return 0;
    }
    const bool waiting = look();
    if (carrierLostNow()) {
        checkCarrier();  // the look found the caller gone
        return 0;
    }
    return waiting ? 1 : 0;
}

std::int16_t SerialKit::readByte() {
    if (!line_ || !look()) {
        return 0;
    }
    const std::uint8_t byte = burst_.front();
    burst_.pop_front();
    justRead_ = true;
    return byte;
}

void SerialKit::flushInput() {
    justRead_ = false;
    burst_.clear();
    if (!line_) {
        return;
    }
    // Through the filter, so that a telnet command half discarded cannot
    // leave its tail to be read as keys, and a telnet client's first
    // negotiation still counts when it came in before the first prompt.
    Keys dropped;
    std::size_t n = 0;
    for (line_->takeInNow(); n < flushLimit && line_->dataWaiting(); line_->takeInNow()) {
        for (; n < flushLimit && line_->dataWaiting(); ++n) {
            filter_.receive(line_->readByte(), dropped);
            dropped.clear();
        }
    }
    filter_.endOfInput(dropped);
    utf8Keys_.reset();
}

void SerialKit::flush() {
    if (line_) {
        line_->flush();
    }
    checkCarrier();  // found by now, the loss must not wait out the wait
}

void SerialKit::closeComm() {
    if (line_) {
        line_->flush();
        line_->close();
        line_.reset();
    }
    portShut_ = false;
}

}  // namespace sky::terminal
