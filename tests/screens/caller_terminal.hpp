// The caller's terminal: the door's remote bytes fed to libvterm at 80 x 25
// and read back as rows of text and the PC colour of each cell. It behaves as
// a BBS caller's ANSI terminal does: bytes are CP437 (or UTF-8, for a caller
// whose line is set so), bold picks the bright colours, and a form feed or
// ESC[2J clears the screen and homes the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/line_charset.hpp"

struct VTerm;

namespace sky::testing {

struct TerminalCell {
    char32_t glyph = U' ';
    int foreground = 7;  // PC colour numbers, 0 to 15
    int background = 0;
};

class CallerTerminal {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;

    explicit CallerTerminal(terminal::LineCharset charset = terminal::LineCharset::Cp437);
    ~CallerTerminal();
    CallerTerminal(const CallerTerminal&) = delete;
    CallerTerminal& operator=(const CallerTerminal&) = delete;

    // Sequences may be split across calls.
    void feed(std::string_view bytes);

    // Rows and columns are 1-based.
    TerminalCell cell(int row, int column) const;
    std::string rowText(int row) const;  // UTF-8, trailing blanks dropped
    int cursorRow() const;
    int cursorColumn() const;

    // The whole grid as text for a golden file: each row's glyphs, then a
    // foreground digit per cell ('.' for a blank on black), then the
    // background digits when any cell of the row has one.
    std::string dump() const;

private:
    void pass(std::string_view bytes);

    VTerm* vt_;
    terminal::LineCharset charset_;
    std::string sequence_;  // an escape sequence not yet complete
};

}  // namespace sky::testing
