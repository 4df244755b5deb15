#include "doubles/recording_console.hpp"

#include <algorithm>

namespace sky::testing {

namespace {

using terminal::screenRows;

using Texts = std::array<std::string, screenRows>;

std::string& textOf(Texts& texts, int row) {
    return texts[static_cast<std::size_t>(row - 1)];
}

const std::string& textOf(const Texts& texts, int row) {
    return texts[static_cast<std::size_t>(row - 1)];
}

// Rows top..bottom of `now` found `lines` further down in `before`; blank
// rows match anywhere and count for nothing.
int rowsFound(const Texts& before, const Texts& now, int top, int bottom, int lines) {
    int found = 0;
    for (int row = top; row + lines <= bottom; ++row) {
        if (!textOf(now, row).empty() && textOf(now, row) == textOf(before, row + lines)) {
            ++found;
        }
    }
    return found;
}

}  // namespace

std::optional<terminal::LocalKey> RecordingConsole::readKey() {
    for (auto& [when, action] : actions_) {
        if (action && clock_.elapsed() >= when) {
            std::exchange(action, nullptr)();
        }
    }
    return inner_.readKey();
}

// The scroll, of the text window or of the whole screen, that leaves the
// most rows shown last as they were.
RecordingConsole::Moved RecordingConsole::moved(const terminal::Screen& screen, const Texts& texts) const {
    int scrolledTop = 1;
    int scrolledBottom = screenRows;
    int scrolledLines = 0;
    int bestGain = 0;
    const std::array<std::pair<int, int>, 2> regions{
        {{screen.windowTop(), screen.windowBottom()}, {1, screenRows}}};
    for (const auto& [top, bottom] : regions) {
        const int inPlace = rowsFound(shown_, texts, top, bottom, 0);
        for (int lines = 1; lines <= bottom - top; ++lines) {
            const int gain = rowsFound(shown_, texts, top, bottom, lines) - inPlace;
            if (gain > bestGain) {
                bestGain = gain;
                scrolledTop = top;
                scrolledBottom = bottom;
                scrolledLines = lines;
            }
        }
    }
    Moved moved{places_, shownCursor_};
    if (scrolledLines > 0) {
        for (int row = scrolledTop; row <= scrolledBottom; ++row) {
            const int from = row + scrolledLines;
            moved.places[static_cast<std::size_t>(row - 1)] =
                from <= scrolledBottom ? places_[static_cast<std::size_t>(from - 1)] : std::nullopt;
        }
        if (shownCursor_ >= scrolledTop && shownCursor_ <= scrolledBottom) {
            moved.cursorRow = std::max(scrolledTop, shownCursor_ - scrolledLines);
        }
    }
    return moved;
}

void RecordingConsole::show(const terminal::Screen& screen, bool settle) {
    inner_.show(screen, settle);
    Texts texts;
    for (int row = 1; row <= screenRows; ++row) {
        std::string& text = textOf(texts, row);
        text = screen.rowText(row);
        text.erase(text.find_last_not_of(' ') + 1);
    }
    auto [places, cursorRow] = moved(screen, texts);
    // A blank row is one once the cursor has gone past it in the text window;
    // until then it is room not written. A row keeps its place while text is
    // only added to it; one cleared or written over is a new row, and the old
    // one stays where it was. Rows kept below the text window (the status
    // lines) are written over in place: they never scroll into view.
    std::array<bool, screenRows> present{};
    std::array<bool, screenRows> kept{};
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const bool passed =
            row >= screen.windowTop() && row < screen.cursorRow() && (places[i] || row >= cursorRow);
        present[i] = !texts[i].empty() || passed;
        if (!present[i]) {
            places[i].reset();
        }
        const bool belowWindow = row > screen.windowBottom() && row > shownBottom_;
        kept[i] = places[i] && (belowWindow || texts[i].starts_with(rows_[*places[i]].text));
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!present[i]) {
            continue;
        }
        if (!kept[i]) {
            // Above the next row that stays, after any that went before it.
            std::size_t place = rows_.size();
            for (std::size_t below = i + 1; below < kept.size(); ++below) {
                if (kept[below]) {
                    place = *places[below];
                    break;
                }
            }
            for (std::optional<std::size_t>& other : places) {
                if (other && *other >= place) {
                    ++*other;
                }
            }
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(place), Row{});
            places[i] = place;
        }
        Row& row = rows_[*places[i]];
        row.text = texts[i];
        for (int column = 1; column <= terminal::screenColumns; ++column) {
            row.cells[static_cast<std::size_t>(column - 1)] = screen.cell(static_cast<int>(i) + 1, column);
        }
    }
    places_ = places;
    shown_ = texts;
    shownCursor_ = screen.cursorRow();
    shownBottom_ = screen.windowBottom();
}

const RecordingConsole::Row* RecordingConsole::find(const std::string& text) const {
    for (const Row& row : rows_) {
        if (row.text == text) {
            return &row;
        }
    }
    return nullptr;
}

::testing::AssertionResult RecordingConsole::showedInOrder(const std::vector<std::string>& expected) const {
    std::size_t next = 0;
    for (const Row& row : rows_) {
        if (next < expected.size() && row.text == expected[next]) {
            ++next;
        }
    }
    if (next == expected.size()) {
        return ::testing::AssertionSuccess();
    }
    return failure("missing, in order: \"" + expected[next] + "\"");
}

::testing::AssertionResult RecordingConsole::showedTogether(const std::vector<std::string>& expected) const {
    for (std::size_t first = 0; first + expected.size() <= rows_.size(); ++first) {
        std::size_t same = 0;
        while (same < expected.size() && rows_[first + same].text == expected[same]) {
            ++same;
        }
        if (same == expected.size()) {
            return ::testing::AssertionSuccess();
        }
    }
    std::string wanted;
    for (const std::string& text : expected) {
        wanted += "\n  |" + text + "|";
    }
    return failure("missing, one right under the other:" + wanted);
}

::testing::AssertionResult RecordingConsole::failure(const std::string& missing) const {
    auto result = ::testing::AssertionFailure() << missing << "\nshown:";
    for (const Row& row : rows_) {
        result << "\n  |" << row.text << "|";
    }
    return result;
}

}  // namespace sky::testing
