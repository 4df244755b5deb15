// The page in Debian's headless Chromium, loaded from skyhol-web over
// loopback, with the real front door and door in a copy of the demo node:
// the main menu cell for cell as the golden screen has it, a journey to the
// farewell and the page's word at the end, a closed tab as a lost carrier,
// a phone's keys, and the PC font's glyphs pixel for pixel.
#include "web/browser.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "screens/screen_golden.hpp"
#include "web/gateway_fixture.hpp"
#include "web/psf_font.hpp"

namespace sky::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string farewell = "Y'ALL COME BACK SOON NOW!......";
const std::string menu = "(I,J,V,S,R) ";

// Every byte the page is sent, kept in window.skyHeard as one character a
// byte, so that a test waits for the door's prompts as they come.
const std::string listen = R"(
(() => {
  const Real = window.WebSocket;
  window.skyHeard = "";
  window.skyHeardChanged = () => {};
  window.WebSocket = function (url, protocols) {
    const socket = new Real(url, protocols);
    socket.addEventListener("message", (event) => {
      for (const byte of new Uint8Array(event.data)) window.skyHeard += String.fromCharCode(byte);
      window.skyHeardChanged();
    });
    return socket;
  };
  Object.assign(window.WebSocket, { CONNECTING: 0, OPEN: 1, CLOSING: 2, CLOSED: 3 });
  window.WebSocket.prototype = Real.prototype;
})();
)";

// The page's screen in the golden files' form: glyphs, then a PC colour a
// cell ('.' a blank on black), then the backgrounds when a row has any.
const std::string dump = R"(
(() => {
  const pc = [0, 4, 2, 6, 1, 5, 3, 7];
  const colour = (index) => pc[index & 7] | (index & 8);
  const buffer = term.buffer.active;
  const cell = buffer.getNullCell();
  let out = "";
  for (let y = 0; y < term.rows; y++) {
    const line = buffer.getLine(buffer.viewportY + y);
    let glyphs = "", fg = "", bg = "", coloured = false;
    for (let x = 0; x < term.cols; x++) {
      line.getCell(x, cell);
      const glyph = cell.getChars() || " ";
      let f = cell.isFgDefault() ? 7 : colour(cell.getFgColor());
      if (cell.isBold() && f < 8) f |= 8;
      let b = cell.isBgDefault() ? 0 : colour(cell.getBgColor());
      if (cell.isInverse()) [f, b] = [b, f];
      glyphs += glyph;
      fg += glyph === " " && b === 0 ? "." : f.toString(16).toUpperCase();
      bg += b.toString(16).toUpperCase();
      coloured = coloured || b !== 0;
    }
    out += glyphs + "|" + fg + (coloured ? "|" + bg : "") + "\n";
  }
  return out + "cursor " + (buffer.cursorY + 1) + "," + (buffer.cursorX + 1) + "\n";
})()
)";

// The door's bytes as the page's record has them: one character a byte.
std::string asHeard(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

struct Page : ::testing::Test {
    Tools tools = findTools({"chromium"});
    NodeDirectory dir;
    std::optional<Gateway> gateway;
    std::optional<Browser> browser;
    std::size_t from = 0;  // how far the waits have read

    // The real front door in a copy of the demo node, unless a stand-in is given.
    void call(int width = 1024, int height = 768, bool phone = false, const std::string& standIn = "") {
        makeNode(dir.path(), {});
        // The demo's drop file is a local logon's: the node is the callers'.
        fs::remove(dir.path() + "/INFO.1");
        gateway.emplace(standIn.empty() ? SKY_NODE_WRAPPER : standInDoor(dir, standIn),
                        std::vector<std::string>{},
                        std::vector<std::string>{"--lord-dir=" + dir.path(), "--nodes=1"});
        ASSERT_TRUE(gateway->started());
        browser.emplace(tools["chromium"]);
        ASSERT_TRUE(browser->started()) << "chromium did not answer over its pipe";
        browser->viewport(width, height, phone);
        browser->beforeEachPage(listen);
        browser->open(gateway->url());
    }

    // Waits for `text` after what earlier waits found, as the door sent it.
    bool waitFor(const std::string& text, std::chrono::seconds patience = 30s) {
        const auto found = browser->evaluate(
            "new Promise((resolve) => { const look = () => { const at = window.skyHeard === undefined ? -1 : "
            "skyHeard.indexOf(" +
                nlohmann::json(asHeard(text)).dump() + ", " + std::to_string(from) +
                "); if (at >= 0) resolve(at); }; window.skyHeardChanged = look; look(); "
                "setTimeout(() => resolve(-1), " +
                std::to_string(patience.count() * 1000) + "); })",
            patience + 5s);
        if (!found || !found->is_number_integer() || found->get<long>() < 0) {
            return false;
        }
        from = found->get<std::size_t>() + text.size();
        return true;
    }

    // The first of `texts` to come next, or -1.
    int waitForAny(const std::vector<std::string>& texts) {
        nlohmann::json list = nlohmann::json::array();
        for (const std::string& text : texts) {
            list.push_back(asHeard(text));
        }
        const auto found = browser->evaluate(
            "new Promise((resolve) => { const texts = " + list.dump() +
                "; const look = () => { if (window.skyHeard === undefined) return; let best = -1, at = -1; "
                "texts.forEach((t, i) => { const p = skyHeard.indexOf(t, " +
                std::to_string(from) +
                "); if (p >= 0 && (at < 0 || p < at)) { at = p; best = i; } }); if (best >= 0) "
                "resolve([best, at]); }; "
                "window.skyHeardChanged = look; look(); setTimeout(() => resolve([-1, -1]), 30000); })",
            40s);
        if (!found || !found->is_array() || (*found)[0].get<int>() < 0) {
            return -1;
        }
        const int which = (*found)[0].get<int>();
        from = (*found)[1].get<std::size_t>() + texts[static_cast<std::size_t>(which)].size();
        return which;
    }

    // The page has drawn what it was sent: its terminal's writes are done.
    void settle() { browser->evaluate("new Promise((resolve) => term.write('', resolve))"); }

    std::string status() {
        const auto text = browser->evaluate("document.getElementById('status').textContent");
        return text && text->is_string() ? text->get<std::string>() : "";
    }
};

TEST_F(Page, ShowsTheMainMenuAsTheGoldenScreenAndPlaysAJourneyToTheFarewell) {
    SKY_NEEDS(tools.missing);
    ASSERT_NO_FATAL_FAILURE(call());
    ASSERT_TRUE(waitFor(" MORE ")) << status() << " / "
                                   << browser
                                          ->evaluate(
                                              "typeof term + ' ' + typeof skyHeard + ' ' + "
                                              "(window.skyHeard||'').length + ' ' + location.href")
                                          .value_or("none");
    browser->type("\r");
    ASSERT_TRUE(waitFor(menu));
    settle();
    const auto screen = browser->evaluate(dump);
    ASSERT_TRUE(screen && screen->is_string());
    EXPECT_TRUE(matchesGoldenScreen("skyhol57-main-menu", screen->get<std::string>()));

    // A journey, each question answered at its prompt, then home.
    browser->type("J");
    const std::vector<std::string> prompts = {
        "\xDB\xB2\xB1\xB0", "(C,R) ", "[Y/N] ", "MAKE A WISH   ", "K,B,N", "(Y/N) ", menu,
    };
    int answered = 0;
    for (; answered < 200; ++answered) {
        const int which = waitForAny(prompts);
        ASSERT_GE(which, 0) << "no prompt came";
        const std::string& prompt = prompts[static_cast<std::size_t>(which)];
        if (prompt == menu) {
            break;
        }
        browser->type(prompt == "\xDB\xB2\xB1\xB0" ? "\r"
                      : prompt == "(C,R) "         ? "C"
                      : prompt == "[Y/N] "         ? "Y"
                      : prompt == "MAKE A WISH   " ? "1\r"
                                                   : "N");
    }
    EXPECT_GT(answered, 0);
    browser->type("R");
    ASSERT_TRUE(waitFor(farewell));

    // The door's end: the page says so and takes no more keys.
    const auto ended = browser->evaluate(
        "new Promise((resolve) => { const look = () => document.body.classList.contains('ended') ? "
        "resolve(true) : setTimeout(look, 50); look(); setTimeout(() => resolve(false), 20000); })",
        30s);
    ASSERT_TRUE(ended && ended->get<bool>());
    EXPECT_EQ(status(), "The call has ended. Reload the page to call again.");
    EXPECT_EQ(browser->evaluate("term.options.disableStdin"), nlohmann::json(true));
    EXPECT_NE(dir.read("NODE1.LOG").find(" exited SKYHOLLOW IGM on "), std::string::npos);
    EXPECT_EQ(gateway->output(), "");
}

TEST_F(Page, AClosedTabIsALostCarrierAndFreesTheNode) {
    SKY_NEEDS(tools.missing);
    ASSERT_NO_FATAL_FAILURE(call());
    ASSERT_TRUE(waitFor(" MORE "));
    browser->type("\r");
    ASSERT_TRUE(waitFor(menu));
    ASSERT_TRUE(dir.exists("INFO.1"));
    browser->closeTab();
    // The wait is bounded, not timed: the node is free once the front door
    // has removed the drop file it made.
    bool freed = false;
    for (int wait = 0; wait < 200 && !freed; ++wait) {
        freed = !dir.exists("INFO.1") && dir.read("NODE1.LOG").find("LOSS OF CARRIER") != std::string::npos;
        if (!freed) {
            ::usleep(50'000);
        }
    }
    EXPECT_TRUE(freed) << dir.read("NODE1.LOG");
}

TEST_F(Page, FitsAPhoneAndOffersTheKeysItsKeyboardLacks) {
    SKY_NEEDS(tools.missing);
    ASSERT_NO_FATAL_FAILURE(call(390, 844, true));
    ASSERT_TRUE(waitFor(" MORE "));
    const auto fits = browser->evaluate(
        "(() => { const r = document.getElementById('screen').getBoundingClientRect(); "
        "const k = getComputedStyle(document.getElementById('keys')).display; "
        "return [r.right <= document.documentElement.clientWidth, k]; })()");
    ASSERT_TRUE(fits && fits->is_array());
    EXPECT_EQ((*fits)[0], true);
    EXPECT_EQ((*fits)[1], "flex");
    ASSERT_TRUE(browser->tap("[data-key=enter]"));
    EXPECT_TRUE(waitFor(menu));
}

// As a BBS caller's terminal: CP437 glyphs, a clear that homes the cursor,
// and keys back as CP437 bytes, Backspace as BS.
TEST_F(Page, DecodesCp437ClearsAsAnsiSysAndSendsCp437Keys) {
    SKY_NEEDS(tools.missing);
    ASSERT_NO_FATAL_FAILURE(
        call(1024, 768, false,
             "printf 'ABC\\r\\nDE\\033[2JX\\r\\n\\311\\315\\273\\260\\261\\262\\333\\r\\n'\n"
             "printf 'KEYS? '\n"
             "keys=$(dd bs=1 count=3 2>/dev/null | od -An -tx1)\n"
             "printf 'GOT%s\\r\\n\\014F' \"$keys\""));
    ASSERT_TRUE(waitFor("KEYS? "));
    settle();
    const auto rows =
        browser->evaluate("[0, 1].map((y) => term.buffer.active.getLine(y).translateToString(true))");
    ASSERT_TRUE(rows && rows->is_array());
    EXPECT_EQ((*rows)[0], "X");
    EXPECT_EQ((*rows)[1], "\u2554\u2550\u2557\u2591\u2592\u2593\u2588");
    browser->type("\b");
    browser->insertText("\u00e9");  // é, 0x82 on the PC
    browser->type("\r");
    ASSERT_TRUE(waitFor("GOT 08 82 0d\r\n"));
    // A form feed clears and homes too.
    ASSERT_TRUE(waitFor("F"));
    settle();
    const auto after = browser->evaluate(
        "[term.buffer.active.getLine(0).translateToString(true), term.buffer.active.cursorY, "
        "term.buffer.active.cursorX]");
    EXPECT_EQ(after, nlohmann::json::parse(R"(["F", 0, 1])"));
}

// Each of the 256 glyphs drawn by the browser in the page's font, at its own
// size, against the console font it was made from: every pixel fully on or
// off, and the same.
TEST_F(Page, DrawsEveryGlyphPixelForPixelAsTheConsoleFont) {
    SKY_NEEDS(tools.missing);
    ASSERT_NO_FATAL_FAILURE(call());
    ASSERT_TRUE(waitFor(" MORE "));
    const auto drawn = browser->evaluate(R"(
(async () => {
  await document.fonts.load('16px "SKY HOLLOW PC"');
  const canvas = document.createElement("canvas");
  canvas.width = 8 * 256; canvas.height = 16;
  const g = canvas.getContext("2d");
  g.fillStyle = "#000"; g.fillRect(0, 0, canvas.width, canvas.height);
  g.fillStyle = "#fff"; g.font = '16px "SKY HOLLOW PC"'; g.textBaseline = "alphabetic";
  for (let byte = 0; byte < 256; byte++) g.fillText(String.fromCodePoint(skyCp437[byte]), byte * 8, 12);
  const pixels = g.getImageData(0, 0, canvas.width, canvas.height).data;
  let out = "";
  for (let i = 0; i < pixels.length; i += 4) out += pixels[i] === 0 ? "0" : pixels[i] === 255 ? "1" : "?";
  return out;
})()
)");
    ASSERT_TRUE(drawn && drawn->is_string());
    const std::string pixels = drawn->get<std::string>();
    ASSERT_EQ(pixels.size(), 8U * 256 * 16);
    const web::PsfFont font = web::PsfFont::load(SKY_CONSOLE_FONT);
    int wrong = 0;
    std::string first;
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t code = [&] {
            const auto value = browser->evaluate("skyCp437[" + std::to_string(byte) + "]");
            return static_cast<char32_t>(value ? value->get<long>() : 0);
        }();
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                const char seen = pixels[static_cast<std::size_t>(y * 8 * 256 + byte * 8 + x)];
                const char want = font.pixel(code, x, y) ? '1' : '0';
                if (seen != want && wrong++ == 0) {
                    first = "byte " + std::to_string(byte) + " at " + std::to_string(x) + "," +
                            std::to_string(y) + ": " + seen;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << first;
}

}  // namespace
}  // namespace sky::testing
