// The sysop's view end to end: screen files through the ANSI interpreter and
// the door's own text and cursor operations on the screen model, then the
// renderer's frames on a terminal of any size and either character set.
// Screen files must mean the same in any chunking, and the terminal, fed the
// first frame and then only the differences, must always show the model.
#include <string>

#include "fuzz_input.hpp"
#include "platform/charset.hpp"
#include "platform/frame_renderer.hpp"
#include "terminal/ansi_console.hpp"
#include "terminal/cp437.hpp"
#include "terminal/screen.hpp"
#include "terminal_model.hpp"

namespace {

using sky::fuzz::FuzzInput;
using sky::fuzz::require;
using sky::fuzz::TerminalCell;
using sky::fuzz::TerminalModel;
using sky::platform::Charset;
using sky::platform::Viewport;
using sky::terminal::AnsiConsole;
using sky::terminal::Screen;
using sky::terminal::screenColumns;
using sky::terminal::screenRows;

// Two screens driven alike, except that screen files reach the second in
// pieces.
struct Twins {
    Screen whole;
    Screen pieces;
    AnsiConsole wholeConsole{whole};
    AnsiConsole piecesConsole{pieces};

    template <typename Operation>
    void both(Operation&& operation) {
        operation(whole);
        operation(pieces);
    }

    void apply(FuzzInput& input) {
        switch (input.byte() % 11) {
            case 0: {
                const std::string file = input.bytes(input.byte());
                const auto piece = static_cast<std::size_t>(input.pick(1, 8));
                wholeConsole.write(file);
                for (std::size_t at = 0; at < file.size(); at += piece) {
                    piecesConsole.write(std::string_view(file).substr(at, piece));
                }
                break;
            }
            case 1: {
                const std::string text = input.bytes(input.byte());
                both([&](Screen& s) { s.write(text); });
                break;
            }
            case 2: {
                const int top = input.pick(-2, 30);
                const int bottom = input.pick(-2, 30);
                both([&](Screen& s) { s.setWindow(top, bottom); });
                break;
            }
            case 3: {
                const int row = input.pick(-2, 30);
                const int column = input.pick(-2, 90);
                both([&](Screen& s) { s.locate(row, column); });
                break;
            }
            case 4: {
                const int foreground = input.byte();
                const int background = input.byte();
                both([&](Screen& s) { s.setColour(foreground, background); });
                break;
            }
            case 5:
                both([](Screen& s) { s.clearWindow(); });
                break;
            case 6:
                both([](Screen& s) { s.clearAll(); });
                break;
            case 7: {
                const int column = input.pick(-2, 90);
                both([&](Screen& s) { s.padTo(column); });
                break;
            }
            case 8: {
                const std::uint8_t glyph = input.byte();
                both([&](Screen& s) { s.put(glyph); });
                break;
            }
            case 9: {
                const bool visible = input.flag();
                both([&](Screen& s) {
                    s.setCursorVisible(visible);
                    s.newLine();
                });
                break;
            }
            default: {
                const int top = input.pick(-2, 30);
                const int bottom = input.pick(-2, 30);
                const std::uint8_t fill = input.byte();
                both([&](Screen& s) { s.scrollUp(top, bottom, fill); });
                break;
            }
        }
        require(whole == pieces, "a screen file means the same in any chunking");
        require(wholeConsole.bellsRung() == piecesConsole.bellsRung(), "bells ring alike in any chunking");
    }
};

TerminalCell expectedCell(std::uint8_t glyph, std::uint8_t attr, Charset charset) {
    if (charset == Charset::Utf8) {
        return {sky::terminal::cp437ToUnicode(glyph), false, attr};
    }
    const sky::platform::AsciiGlyph shown = sky::platform::asciiGlyph(glyph);
    return {static_cast<char32_t>(static_cast<unsigned char>(shown.character)), shown.lineDrawing, attr};
}

// A short terminal shows the model's bottom rows; a narrow one its left
// columns; what lies beyond the model stays blank (checked when `beyond`).
void requireShows(const TerminalModel& terminal, const Screen& screen, Charset charset, Viewport view,
                  bool beyond = false) {
    const int firstRow = 1 + std::max(0, screenRows - view.rows);
    const int lastColumn = std::min(view.columns, screenColumns);
    const int rows = beyond ? terminal.rows() : std::min(terminal.rows(), screenRows);
    const int columns = beyond ? terminal.columns() : lastColumn;
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const TerminalCell& shown = terminal.cell(row, column);
            const int modelRow = firstRow + row - 1;
            if (modelRow > screenRows || column > lastColumn) {
                require(shown.code == U' ', "nothing is drawn beyond the model");
                continue;
            }
            const sky::terminal::Cell& cell = screen.cell(modelRow, column);
            const TerminalCell wanted = expectedCell(cell.glyph, cell.attr, charset);
            require(shown.code == wanted.code && shown.lineSet == wanted.lineSet,
                    "each cell shows its glyph");
            // A blank shows only its background; its foreground is not drawn.
            const bool blank = wanted.code == U' ' && !wanted.lineSet;
            require(blank ? (shown.attr >> 4) == (wanted.attr >> 4) : shown.attr == wanted.attr,
                    "each cell shows its colours");
        }
    }
    require(terminal.cursorVisible() == screen.cursorVisible(), "the cursor is shown when the model's is");
    if (screen.cursorRow() >= firstRow) {
        require(terminal.cursorRow() == screen.cursorRow() - firstRow + 1 &&
                    terminal.cursorColumn() == std::min(screen.cursorColumn(), lastColumn),
                "the cursor stands where the model's does");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    // Two rows at least: the status lines need both.
    const Viewport view{input.pick(2, 60), input.pick(1, 132)};
    const Charset charset = input.flag() ? Charset::Utf8 : Charset::Ascii;
    Twins twins;
    TerminalModel terminal(view.rows, view.columns);
    terminal.feed(sky::platform::drawFrame(twins.whole, charset, view));
    requireShows(terminal, twins.whole, charset, view, true);
    Screen drawn = twins.whole;
    // Each step is checked on the whole terminal: a few dozen make an input.
    for (int step = 0; step < 48 && !input.empty(); ++step) {
        twins.apply(input);
        const std::string changes = sky::platform::drawChanges(drawn, twins.whole, charset, view);
        terminal.feed(changes);
        requireShows(terminal, twins.whole, charset, view);
        drawn = twins.whole;
    }
    TerminalModel fresh(view.rows, view.columns);
    fresh.feed(sky::platform::drawFrame(twins.whole, charset, view));
    requireShows(terminal, twins.whole, charset, view, true);
    requireShows(fresh, twins.whole, charset, view, true);
    return 0;
}
