/*
 * Plays a screen file to the caller and the node's local console together, then holds it at the
 * MORE prompt. sendScreen finds the path, reads the file in chunks, and sends and renders each
 * chunk before reading the next. A missing file is reported and logged instead, and no prompt
 * follows.
 */
#include "terminal/screen_files.hpp"

#include <array>

#include "base/endings.hpp"
#include "base/files.hpp"
#include "frame/file_check.hpp"
#include "frame/logs.hpp"
#include "frame/session.hpp"
#include "terminal/ansi_console.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/input.hpp"
#include "terminal/status_lines.hpp"

namespace sky::terminal {

namespace {

constexpr std::size_t chunkSize = 1024;

void reportMissing(Session& s, const Text& path) {
    localLine(s, path + "  <-- NOT FOUND!");
    frame::appendLines(frame::sysopLogPath(s), {path + "<<--- NOT FOUND"});
    localBell(s);
    drawStatusLines(s);
}

// Renders on the local console and rings its bells on the node's speaker.
void toConsole(Session& s, AnsiConsole& console, std::string_view bytes) {
    // The console's count runs on over its whole life, so the difference gives the bells of these
    // bytes alone.
    const int bellsBefore = console.bellsRung();
    console.write(bytes);
    localBell(s, console.bellsRung() - bellsBefore);
    showLocal(s);
}

}  // namespace

// The directory is joined as it stands, so it must bring its own separator. Any ripEnabled other
// than 1 picks .ANS.
Text screenPath(const Session& s, std::string_view name) {
    return s.screenDirectory + Text(name) + (s.ripEnabled == 1 ? ".RIP" : ".ANS");
}

void sendScreen(Session& s, std::string_view name) {
    const Text path = screenPath(s, name);
    if (s.debugMode == 1) {
        localLine(s, "Sending  : " + path);
        waitSeconds(s, 1);
    }
    if (!frame::fileExists(s, path)) {
        reportMissing(s, path);
        return;
    }
    {
        // One console serves the whole file, so a sequence cut at a chunk's end goes on in the
        // same object.
        AnsiConsole console(s.screen);
        // This clear is for the local console only; the caller gets just the file's own bytes.
        toConsole(s, console, "\x1b[2J\r\n");
        RawReader file(path);
        std::array<char, chunkSize> buffer{};
        // A file of 2500 bytes goes out as 1024, 1024 and 452. An empty one sends nothing and goes
        // straight to the prompt.
        for (std::int64_t left = file.length(); left > 0;) {
            const auto size = static_cast<std::size_t>(std::min<std::int64_t>(left, chunkSize));
            const std::string_view chunk = file.read(buffer.data(), size);
            service(s);
            s.kit.sendText(chunk);
            toConsole(s, console, chunk);
            left -= static_cast<std::int64_t>(size);
        }
    }
    morePrompt(s);
}

void morePrompt(Session& s) {
    const InputRules& rules = s.release.input;
    if (rules.enterEndsInput) {
        s.inputText.clear();
    }
    printColour(s, {.text = "", .colour = 14, .row = 22, .column = 1});
    static constexpr std::array more{piece("<", 2), piece(" MORE ", 15), piece(">", 2)};
    printTexts(s, more);
    if (!rules.enterEndsInput) {
        awaitEnterKey(s, rules.moreIdleMinutes);
        return;
    }
    // Any key goes on, ENTER included.
    readInput(s, {.maxKeys = 1, .idleMinutes = rules.moreIdleMinutes, .colour = 15});
    closeAnswer(s);
}

}  // namespace sky::terminal
