#include "terminal/serial_kit.hpp"

#include "terminal/endings.hpp"

namespace sky::terminal {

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
    line_ = opener.open(settings);
    // A local logon has no line, whatever the platform handed back.
    if (port == 0) {
        line_.reset();
    }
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
    line_->send(text);
}

std::int16_t SerialKit::dataWaiting() {
    if (!line_) {
        return 0;
    }
    if (carrierLostNow()) {
        checkCarrier();
        return 0;
    }
    return line_->dataWaiting() ? 1 : 0;
}

std::int16_t SerialKit::readByte() {
    return line_ ? std::int16_t{line_->readByte()} : std::int16_t{0};
}

void SerialKit::flushInput() {
    if (line_) {
        line_->flushInput();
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
