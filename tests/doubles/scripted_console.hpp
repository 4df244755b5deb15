// The node's console, scripted: keys pressed at given times (function keys
// too), a shutdown request at a chosen time, the bells counted and the last
// screen the door showed kept for inspection.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "doubles/virtual_clock.hpp"
#include "terminal/devices.hpp"
#include "terminal/screen.hpp"

namespace sky::testing {

class ScriptedConsole : public terminal::ConsoleDevice, public ScheduledEvents {
public:
    explicit ScriptedConsole(VirtualClock& clock);

    void press(std::int64_t atMs, terminal::LocalKey key);
    void pressByte(std::int64_t atMs, char byte) {
        press(atMs, {terminal::KeyKind::Byte, static_cast<std::uint8_t>(byte)});
    }
    // A key that turns up at the door's n-th look at the keyboard (1-based):
    // lands in the middle of output, where virtual time stands still.
    void pressAtLook(int look, terminal::LocalKey key) { byLook_.push_back({look, key}); }
    void closeAt(std::int64_t atMs) { closeAt_ = atMs; }

    int bells() const { return bells_; }
    const terminal::Screen& shown() const { return shown_; }
    int settles() const { return settles_; }

    std::optional<terminal::LocalKey> readKey() override;
    void show(const terminal::Screen& screen, bool settle) override;
    void bell() override { ++bells_; }
    bool closing() override { return closeAt_ && clock_.elapsed() >= *closeAt_; }

    std::optional<std::int64_t> nextEventAfter(std::int64_t now) const override;

private:
    struct Press {
        std::int64_t at;
        terminal::LocalKey key;
    };
    VirtualClock& clock_;
    std::vector<Press> script_;
    struct LookPress {
        int look;
        terminal::LocalKey key;
    };
    std::vector<LookPress> byLook_;
    int looks_ = 0;
    std::optional<std::int64_t> closeAt_;
    terminal::Screen shown_;
    int bells_ = 0;
    int settles_ = 0;
};

// A generator that hands out the fractions it was given, then repeats the last.
class ScriptedRandom : public terminal::Random {
public:
    explicit ScriptedRandom(std::vector<float> fractions = {0.5F}) : fractions_(std::move(fractions)) {}
    void seed(double timeOfDay) override { seed_ = timeOfDay; }
    float fraction() override;
    std::optional<double> seeded() const { return seed_; }

private:
    std::vector<float> fractions_;
    std::size_t next_ = 0;
    std::optional<double> seed_;
};

// The fraction that makes a draw of 1 to `count` come out as `wanted`.
inline float pick(int wanted, int count) {
    return (static_cast<float>(wanted) - 0.5F) / static_cast<float>(count);
}

}  // namespace sky::testing
