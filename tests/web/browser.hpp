// Debian's headless Chromium, driven over its DevTools protocol on a pipe
// (--remote-debugging-pipe): one tab, JavaScript evaluated in it, keys typed
// and touches made as a person's would come. It may reach loopback only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sky::testing {

class Browser {
public:
    // Starts `chromium` (a path); started() says whether it answered.
    explicit Browser(const std::string& chromium);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    bool started() const { return !session_.empty(); }

    // A phone-sized viewport with touch, or a desktop's.
    void viewport(int width, int height, bool phone);
    // `script` runs in every page before the page's own.
    void beforeEachPage(const std::string& script);
    // Returns once the page has loaded.
    void open(const std::string& url);
    // The value of a JavaScript expression (a promise is awaited), or
    // nothing when it threw or no answer came within `patience`.
    std::optional<nlohmann::json> evaluate(const std::string& expression,
                                           std::chrono::seconds patience = std::chrono::seconds(60));
    // Each character a key press; '\r' is the Enter key, '\b' Backspace.
    void type(const std::string& keys);
    // Text (UTF-8) as an input method gives it.
    void insertText(const std::string& text);
    // A tap on the middle of the element `selector` finds.
    bool tap(const std::string& selector);
    // A PNG of the page's area at (x, y), `width` by `height` CSS pixels.
    std::optional<std::string> screenshot(double x, double y, double width, double height);
    // The tab closed, as a caller closes it.
    void closeTab();

private:
    std::optional<nlohmann::json> call(const std::string& method, nlohmann::json params, bool inTab,
                                       std::chrono::seconds patience = std::chrono::seconds(30));

    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    std::string profile_;
    std::string pending_;
    std::vector<std::string> events_;  // the methods of the events that came
    std::string target_;
    std::string session_;
    int next_ = 1;
};

}  // namespace sky::testing
