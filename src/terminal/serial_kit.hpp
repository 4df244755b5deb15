// The caller's line as the door drives it: open, send, look for and read
// received bytes, discard input, watch the carrier and close. Loss of
// carrier, once watched for, is raised as CarrierLost.
//
// Received bytes come out one at a time, as from a UART at line speed that
// the door polls faster than bytes arrive: right after a byte is read, the
// next look finds nothing, once. So a burst that came in while the door
// waited for an answer (a paste, a line-mode client, a telnet ENTER) is
// taken byte by byte, as if typed, rather than only its last byte counting.
// Discarding input drops everything received and not read, the rest of a
// burst included: what the caller sent before a question is never its
// answer.
//
// A loss of carrier is raised by the look or the flush that finds it, or by
// the next send: at the latest by the flush before a wait, so that no wait
// begins on a line that is gone.
//
// With the line in UTF-8 every send goes out with the PC's glyphs in UTF-8,
// and a caller's key typed as a glyph's UTF-8 sequence is read as its one
// byte; telnet is taken out before, and 0xFF doubled after, the change.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/devices.hpp"
#include "terminal/line_charset.hpp"
#include "terminal/telnet_filter.hpp"

namespace sky::terminal {

// What a loss of carrier does: nothing, or raise the carrier-lost event.
enum class CarrierWatch : std::uint8_t { Off = 0, RaiseEvent = 2 };

class SerialKit {
public:
    // Port 0 opens nothing: sends are dropped and nothing is ever waiting.
    // A port that cannot be opened has no carrier: once watched, its loss
    // is raised at the first check, before the caller's day is spent on a
    // visit he cannot see; what kept it shut is returned, for the sysop. An
    // irq of 0 asks for the port's usual line.
    std::optional<LineFailure> openComm(LineOpener& opener, const LineSettings& settings);
    void setCarrierWatch(CarrierWatch mode) { watchMode_ = mode; }
    // Whether the carrier-lost event may be raised at all.
    void enableCarrierEvent(bool enabled) { eventEnabled_ = enabled; }
    // CP437 unless asked; kept across openComm.
    void setCharset(LineCharset charset) { utf8_ = charset == LineCharset::Utf8; }

    void sendText(std::string_view text);
    // One byte of a text, sent right after the events were serviced: the
    // carrier was looked at a moment ago, so only the byte itself goes out.
    // The commonest send of all, a byte of a colour-coded text.
    void sendServicedByte(char byte);
    std::int16_t dataWaiting();
    std::int16_t readByte();
    // Discards every byte received and not read. Sends stay buffered until
    // after it, so that no answer to a prompt can come in before the
    // discard meant for what was typed ahead of the prompt.
    void flushInput();
    // Pushes out what sendText buffered; called before every wait.
    void flush();
    void closeComm();

    // Raises the carrier-lost event when the watch is on and the caller gone.
    void checkCarrier();
    // Whether the caller is gone, whatever the watch says; nothing before
    // the line was opened.
    std::optional<bool> callerGone();
    // A remote port was asked for and would not open: the caller never
    // reached the door.
    bool portShut() const { return portShut_; }

private:
    bool carrierLostNow();
    // When nothing is left of the burst, takes the next one from the line,
    // through the filter.
    bool look();
    // What the filter passed, through the UTF-8 keys into the burst.
    void toKeys();

    std::unique_ptr<Line> line_;
    // A remote port was asked for and would not open.
    bool portShut_ = false;
    bool opened_ = false;
    TelnetFilter filter_;
    // The burst being handed out, filtered; bounded like a UART's buffer.
    Keys burst_;
    // A byte was just read: the next look reports none.
    bool justRead_ = false;
    CarrierWatch watchMode_ = CarrierWatch::RaiseEvent;
    bool eventEnabled_ = false;
    bool utf8_ = false;
    Utf8Keys utf8Keys_;
    // What the filter passed of a byte, on its way to the UTF-8 keys.
    Keys filtered_;
    // A send in UTF-8, when it differs from its CP437.
    std::string converted_;
};

}  // namespace sky::terminal
