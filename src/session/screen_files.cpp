#include "session/screen_files.hpp"

#include <array>

#include "base/files.hpp"
#include "session/file_check.hpp"
#include "session/logs.hpp"
#include "session/session.hpp"
#include "terminal/ansi_console.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/events.hpp"
#include "terminal/more_prompt.hpp"
#include "terminal/status_lines.hpp"

namespace sky::session {

namespace {

using terminal::localBell;
using terminal::localLine;
using terminal::showLocal;

constexpr std::size_t chunkSize = 1024;

// Comes on top of the bells, the line and the error log entry fileExists has already made.
void reportMissing(Session& s, const Text& path) {
    localLine(s, path + "  <-- NOT FOUND!");
    appendLines(s, sysopLogPath(s), {path + "<<--- NOT FOUND"});
    localBell(s);
    terminal::drawStatusLines(s);
}

// Renders on the local console and rings its bells on the node's speaker.
void toConsole(Session& s, terminal::AnsiConsole& console, std::string_view bytes) {
    // The console keeps a running count, so only the difference belongs to these bytes: from 2 to
    // 5 rings three.
    const int bellsBefore = console.bellsRung();
    console.write(bytes);
    localBell(s, console.bellsRung() - bellsBefore);
    showLocal(s);
}

}  // namespace

Text screenPath(const Session& s, std::string_view name) {
    return s.setUp.screenDirectory() + Text(name) + (s.ripEnabled ? ".RIP" : ".ANS");
}

void sendScreen(Session& s, std::string_view name) {
    const Text path = screenPath(s, name);
    if (s.setUp.debug()) {
        localLine(s, "Sending  : " + path);
        terminal::waitSeconds(s, 1);
    }
    if (!fileExists(s, path)) {
        reportMissing(s, path);
        return;
    }
    {
        terminal::AnsiConsole console(s.screen);
        toConsole(s, console, "\x1b[2J\r\n");
        RawReader file(path);
        std::array<char, chunkSize> buffer{};
        for (std::int64_t left = file.length(); left > 0;) {
            const auto size = static_cast<std::size_t>(std::min<std::int64_t>(left, chunkSize));
            const std::string_view chunk = file.read(buffer.data(), size);
            terminal::service(s);
            s.kit.sendText(chunk);
            toConsole(s, console, chunk);
            left -= static_cast<std::int64_t>(size);
        }
    }
    terminal::morePrompt(s);
}

}  // namespace sky::session
