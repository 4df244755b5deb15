// The node's console that keeps every row the sysop was shown, as his
// screen's history: rows in the order they came into view, each as it stood
// once written, blank ones and repeats included. Start-up texts scroll away
// long before a visit ends; here they stay, and so does a missing blank line.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doubles/scripted_console.hpp"
#include "doubles/virtual_clock.hpp"
#include "terminal/devices.hpp"
#include "terminal/screen.hpp"

namespace sky::testing {

class RecordingConsole : public terminal::ConsoleDevice {
public:
    struct Row {
        std::string text;  // without trailing blanks
        std::array<terminal::Cell, terminal::screenColumns> cells;
    };

    RecordingConsole(ScriptedConsole& inner, VirtualClock& clock) : inner_(inner), clock_(clock) {}

    // Runs `action` at the door's first look at the keyboard from `atMs` on:
    // lets a test change the node directory in the middle of a visit.
    void at(std::int64_t atMs, std::function<void()> action) {
        actions_.push_back({atMs, std::move(action)});
    }

    std::optional<terminal::LocalKey> readKey() override;
    void show(const terminal::Screen& screen, bool settle) override;
    void bell() override { inner_.bell(); }
    bool closing() override { return inner_.closing(); }

    // Every row in the order it came into view. A row scrolled away, cleared
    // or written over stays in its place; a row still being written (text
    // added at its end) is one row, as it stood last.
    const std::vector<Row>& rows() const { return rows_; }
    bool showed(const std::string& text) const { return find(text) != nullptr; }
    const Row* find(const std::string& text) const;

    // The texts appeared as rows in this order, others between them.
    ::testing::AssertionResult showedInOrder(const std::vector<std::string>& expected) const;
    // The texts appeared as rows right under one another, nothing between.
    ::testing::AssertionResult showedTogether(const std::vector<std::string>& expected) const;

private:
    using Texts = std::array<std::string, terminal::screenRows>;
    // Where each row of the screen stands in `rows_`, top to bottom.
    using Places = std::array<std::optional<std::size_t>, terminal::screenRows>;

    // The rows and the cursor shown last, where a scroll has moved them.
    struct Moved {
        Places places;
        int cursorRow = 1;
    };
    Moved moved(const terminal::Screen& screen, const Texts& texts) const;
    ::testing::AssertionResult failure(const std::string& missing) const;

    ScriptedConsole& inner_;
    VirtualClock& clock_;
    std::vector<std::pair<std::int64_t, std::function<void()>>> actions_;
    std::vector<Row> rows_;
    Texts shown_;
    Places places_;
    int shownCursor_ = 1;
    int shownBottom_ = terminal::screenRows;  // of the text window
};

}  // namespace sky::testing
