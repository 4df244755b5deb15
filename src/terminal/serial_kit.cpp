#include "terminal/serial_kit.hpp"

#include "terminal/endings.hpp"

namespace sky::terminal {

namespace {

// A caller who never stops sending must not hold a discard forever.
constexpr std::size_t flushLimit = std::size_t{1} << 20;

}  // namespace

void SerialKit::openComm(LineOpener& opener, std::int16_t port, std::int16_t& irq, std::int16_t dataBits,
                         std::int16_t parity, std::int32_t speed, std::int16_t handshake,
                         std::int16_t fossil) {
    closeComm();
    LineSettings settings;
    settings.port = port;
    // An irq of 0 means the port's usual line; the caller's value is left alone.
    settings.irq = irq;
    if (irq == 0 && port >= 1 && port <= 4) {
        settings.irq = (port % 2 == 1) ? 4 : 3;
    }
    settings.dataBits = dataBits;
    settings.parity = parity;
    settings.speed = speed;
    settings.handshake = handshake;
    settings.fossil = fossil != 0;
    // Null when the port cannot be opened; nothing is reported, as the door
    // never tests the result.
    line_ = opener.open(settings);
    // A local logon has no line, whatever the platform handed back.
    if (port == 0) {
        line_.reset();
    }
    filter_ = TelnetFilter{};
    next_.reset();
    justRead_ = false;
    watchMode_ = 2;
}

bool SerialKit::carrierLostNow() {
    return line_ && watchMode_ == 2 && !line_->carrier();
}

void SerialKit::checkCarrier() {
    if (eventEnabled_ && carrierLostNow()) {
        throw CarrierLost{};
    }
}

void SerialKit::sendText(std::string_view text) {
    if (!line_) {
        return;
    }
    if (carrierLostNow()) {
        checkCarrier();
        return;  // the rest of the text is dropped
    }
    const bool hasFF = text.find('\xff') != std::string_view::npos;
    if (hasFF && !filter_.telnetCaller()) {
        // A telnet client announces itself first thing: learn it before the
        // first 0xFF, keeping any key found on the way for the next read.
        look();
    }
    if (hasFF && filter_.telnetCaller()) {
        line_->send(filter_.forCaller(text));
    } else {
        line_->send(text);
    }
}

bool SerialKit::look() {
    while (!next_ && line_->dataWaiting()) {
        next_ = filter_.receive(line_->readByte());
    }
    return next_.has_value();
}

std::int16_t SerialKit::dataWaiting() {
    if (!line_) {
        return 0;
    }
    if (carrierLostNow()) {
        checkCarrier();
        return 0;
    }
    if (justRead_) {
        justRead_ = false;
        return 0;
    }
    return look() ? 1 : 0;
}

std::int16_t SerialKit::readByte() {
    if (!line_ || !look()) {
        return 0;
    }
    const std::uint8_t byte = *next_;
    next_.reset();
    justRead_ = true;
    return byte;
}

void SerialKit::flushInput() {
    next_.reset();
    justRead_ = false;
    if (!line_) {
        return;
    }
    // Through the filter, so that a telnet command cut by the discard cannot
    // turn its tail into keys.
    for (std::size_t n = 0; n < flushLimit && line_->dataWaiting(); ++n) {
        filter_.receive(line_->readByte());
    }
}

void SerialKit::flush() {
    if (line_) {
        line_->flush();
    }
}

void SerialKit::closeComm() {
    if (line_) {
        line_->flush();
        line_->close();
        line_.reset();
    }
}

}  // namespace sky::terminal
