// The caller's side of the door's screens, scripted by what the door sends:
// the colour sequences, the MORE prompt and the Press-ENTER pause, and what
// he read with the colours taken out.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/scripted_line.hpp"

namespace sky::testing {

inline const std::string esc = "\x1b";
inline const std::string crlf = "\r\n";
inline const std::string blue = esc + "[0;34;40m";
inline const std::string green = esc + "[0;32;40m";
inline const std::string cyan = esc + "[0;36;40m";
inline const std::string red = esc + "[0;31;40m";
inline const std::string magenta = esc + "[0;35;40m";
inline const std::string grey = esc + "[1;30;40m";
inline const std::string lightGreen = esc + "[1;32;40m";
inline const std::string lightRed = esc + "[1;31;40m";
inline const std::string lightMagenta = esc + "[1;35;40m";
inline const std::string yellow = esc + "[1;33;40m";
inline const std::string white = esc + "[1;37;40m";

// The last piece of each prompt, after which the door waits for a key.
inline const std::string morePrompt = " MORE " + green + ">";
inline const std::string pausePrompt = "\xDB\xB2\xB1\xB0";

// The Press-ENTER pause as the caller receives it, up to where it waits;
// and whole, once ENTER has closed it.
inline const std::string pauseAsked =
    yellow + " " + crlf + green + "\xB0\xB1\xB2\xDB Press" + white + " ENTER " + green + pausePrompt;
inline const std::string pauseShown = pauseAsked + white + white + crlf;

// Types `keys` one at a time after `prompt`, each once the door has echoed
// the one before, as a slow typist would; ENTER follows the last.
inline void typeEchoed(ScriptedLine& line, const std::string& prompt, const std::string& keys) {
    std::string waitFor = prompt;
    for (const char key : keys) {
        line.answer(waitFor, std::string(1, key));
        waitFor = std::string(1, key);
    }
    line.answer(waitFor, "\r");
}

inline void pressEnterAtPauses(ScriptedLine& line, int pauses) {
    for (int i = 0; i < pauses; ++i) {
        line.answer(pausePrompt, "\r");
    }
}

// The sent bytes without their ANSI sequences.
inline std::string plain(const std::string& sent) {
    std::string text;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i] == '\x1b' && i + 1 < sent.size() && sent[i + 1] == '[') {
            i += 2;
            while (i < sent.size() && !(sent[i] >= '@' && sent[i] <= '~')) {
                ++i;
            }
            continue;
        }
        text += sent[i];
    }
    return text;
}

inline ::testing::AssertionResult containsInOrder(const std::string& text,
                                                  const std::vector<std::string>& pieces) {
    std::size_t from = 0;
    for (const std::string& piece : pieces) {
        const std::size_t at = text.find(piece, from);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure() << "missing, in order: \"" << piece << "\"\nin:\n" << text;
        }
        from = at + piece.size();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace sky::testing
