// The node's own terminal: the sysop's view of the screen model, drawn as
// ANSI frame differences fitted to the terminal's size, and his keyboard.
// Until main has chosen the terminal the console is undecided and draws
// nowhere.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "platform/charset.hpp"
#include "platform/frame_renderer.hpp"
#include "platform/key_decoder.hpp"
#include "platform/node_events.hpp"
#include "platform/terminal_mode.hpp"
#include "terminal/devices.hpp"
#include "terminal/screen.hpp"

namespace sky::platform {

class LocalConsole final : public terminal::ConsoleDevice, private EventSource {
public:
    LocalConsole(std::shared_ptr<NodeEvents> events, Charset charset);
    ~LocalConsole() override;
    LocalConsole(const LocalConsole&) = delete;
    LocalConsole& operator=(const LocalConsole&) = delete;

    // Either descriptor may be -1. With `owned`, the console closes them when
    // it finishes. A second decision is ignored.
    void attach(int keyboardFd, int displayFd, bool owned);
    void attachHeadless();
    bool decided() const { return state_ != State::Undecided; }

    // Draws what is still owed and hands the terminal back as found. The
    // destructor does it too.
    void finish();

    std::optional<terminal::LocalKey> readKey() override;
    void show(const terminal::Screen& screen, bool settle) override;
    void bell() override;
    bool closing() override { return events_->closing(); }

private:
    enum class State : std::uint8_t { Undecided, Attached, Finished };

    int waitFd() const override { return state_ == State::Attached ? keyboard_ : -1; }
    void woken(short revents) override;

    void takeKeys(short revents);
    bool readKeyBytes();
    void keyboardGone();
    void draw(const terminal::Screen& screen);
    void measure();
    bool writeOut(int fd, std::string_view text);

    std::shared_ptr<NodeEvents> events_;
    Charset charset_;
    State state_ = State::Undecided;
    int keyboard_ = -1;
    int display_ = -1;
    std::array<int, 2> owned_ = {-1, -1};  // closed when finished
    SavedTermios keyboardMode_;
    KernelCheck check_;
    KeyDecoder decoder_;
    std::deque<terminal::LocalKey> keys_;
    std::vector<terminal::LocalKey> decoded_;

    terminal::Screen drawn_;  // what the terminal shows, when drawnValid_
    // The newest model not drawn yet, when owed_: the door's one screen,
    // which outlives every drawing owed (the door settles before it ends).
    const terminal::Screen* latest_ = nullptr;
    bool drawnValid_ = false;
    bool everDrawn_ = false;
    bool owed_ = false;
    std::int64_t lastDraw_ = 0;
    std::uint64_t sleepsAtDraw_ = 0;
    std::int64_t owedSince_ = 0;  // the first change not drawn, when owed_
    Viewport view_;
    std::uint64_t resizesSeen_ = 0;
};

}  // namespace sky::platform
