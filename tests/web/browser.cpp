#include "web/browser.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

namespace sky::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A descriptor moved above the ones the browser is given, so that a dup2 of
// it onto 3 or 4 is never a no-op that keeps close-on-exec.
int above(int fd) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

}  // namespace

Browser::Browser(const std::string& chromium) {
    char profile[] = "/tmp/sky-chromium-XXXXXX";
    if (::mkdtemp(profile) == nullptr) {
        return;
    }
    profile_ = profile;
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    in[0] = above(in[0]);
    out[1] = above(out[1]);
    std::vector<std::string> words = {
        chromium, "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
        "--user-data-dir=" + profile_, "--no-first-run", "--no-default-browser-check",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-default-apps", "--disable-extensions", "--disable-breakpad", "--no-pings",
        "--disable-domain-reliability", "--disable-client-side-phishing-detection", "--mute-audio",
        "--hide-scrollbars", "--font-render-hinting=none",
        // Names resolve nowhere; the tests call loopback by address.
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1", "about:blank"};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in[0], 3);
    posix_spawn_file_actions_adddup2(&files, out[1], 4);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const int status = ::posix_spawn(&pid_, chromium.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ::close(in[0]);
    ::close(out[1]);
    toBrowser_ = in[1];
    fromBrowser_ = out[0];
    if (status != 0) {
        pid_ = -1;
        return;
    }
    const auto created =
        call("Target.createTarget", {{"url", "about:blank"}}, false, std::chrono::seconds(60));
    if (!created || !created->contains("targetId")) {
        return;
    }
    target_ = (*created)["targetId"];
    const auto attached = call("Target.attachToTarget", {{"targetId", target_}, {"flatten", true}}, false);
    if (attached && attached->contains("sessionId")) {
        session_ = (*attached)["sessionId"];
        call("Page.enable", nlohmann::json::object(), true);
    }
}

Browser::~Browser() {
    if (pid_ > 0) {
        call("Browser.close", nlohmann::json::object(), false, std::chrono::seconds(5));
        int status = 0;
        bool ended = false;
        for (int wait = 0; wait < 100 && !ended; ++wait) {
            ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
            if (!ended) {
                ::poll(nullptr, 0, 50);
            }
        }
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    for (const int fd : {toBrowser_, fromBrowser_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (!profile_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(profile_, ignored);
    }
}

std::optional<nlohmann::json> Browser::call(const std::string& method, nlohmann::json params, bool inTab,
                                            std::chrono::seconds patience) {
    if (toBrowser_ < 0 || (inTab && session_.empty())) {
        return std::nullopt;
    }
    const int id = next_++;
    nlohmann::json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (inTab) {
        message["sessionId"] = session_;
    }
    const std::string text = message.dump() + std::string(1, '\0');
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t put = ::write(toBrowser_, text.data() + at, text.size() - at);
        if (put <= 0) {
            return std::nullopt;
        }
        at += static_cast<std::size_t>(put);
    }
    const auto deadline = Clock::now() + patience;
    for (;;) {
        for (std::size_t end = pending_.find('\0'); end != std::string::npos; end = pending_.find('\0')) {
            const nlohmann::json answer = nlohmann::json::parse(pending_.substr(0, end), nullptr, false);
            pending_.erase(0, end + 1);
            if (answer.is_object() && answer.contains("method")) {
                events_.push_back(answer.value("method", ""));
            }
            if (answer.is_object() && answer.value("id", -1) == id) {
                if (answer.contains("error") || !answer.contains("result")) {
                    return std::nullopt;
                }
                return answer["result"];
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return std::nullopt;
        }
        pollfd ready{fromBrowser_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        char chunk[65536];
        const ssize_t got = ::read(fromBrowser_, chunk, sizeof chunk);
        if (got <= 0) {
            return std::nullopt;
        }
        pending_.append(chunk, static_cast<std::size_t>(got));
    }
}

void Browser::viewport(int width, int height, bool phone) {
    call("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", phone ? 2 : 1}, {"mobile", phone}},
         true);
    call("Emulation.setTouchEmulationEnabled", {{"enabled", phone}, {"maxTouchPoints", 1}}, true);
    call("Emulation.setEmitTouchEventsForMouse", {{"enabled", phone}}, true);
}

void Browser::beforeEachPage(const std::string& script) {
    call("Page.addScriptToEvaluateOnNewDocument", {{"source", script}}, true);
}

void Browser::open(const std::string& url) {
    events_.clear();
    call("Page.navigate", {{"url", url}}, true);
    // Loaded once the event has come; each call reads what came before it.
    for (int wait = 0; wait < 300; ++wait) {
        if (std::find(events_.begin(), events_.end(), "Page.loadEventFired") != events_.end()) {
            return;
        }
        call("Runtime.evaluate", {{"expression", "0"}}, true, std::chrono::seconds(5));
        ::poll(nullptr, 0, 100);
    }
}

std::optional<nlohmann::json> Browser::evaluate(const std::string& expression,
                                                std::chrono::seconds patience) {
    const auto result = call("Runtime.evaluate",
                             {{"expression", expression},
                              {"returnByValue", true},
                              {"awaitPromise", true},
                              {"timeout", std::chrono::milliseconds(patience).count()}},
                             true, patience + std::chrono::seconds(5));
    if (!result || result->contains("exceptionDetails") || !result->contains("result")) {
        return std::nullopt;
    }
    return (*result)["result"].value("value", nlohmann::json());
}

void Browser::type(const std::string& keys) {
    for (const char key : keys) {
        nlohmann::json down;
        if (key == '\r') {
            down = {{"type", "keyDown"},
                    {"key", "Enter"},
                    {"code", "Enter"},
                    {"windowsVirtualKeyCode", 13},
                    {"text", "\r"}};
        } else if (key == '\b') {
            down = {{"type", "rawKeyDown"},
                    {"key", "Backspace"},
                    {"code", "Backspace"},
                    {"windowsVirtualKeyCode", 8}};
        } else {
            const std::string text(1, key);
            down = {{"type", "keyDown"}, {"key", text}, {"text", text}};
        }
        call("Input.dispatchKeyEvent", down, true);
        nlohmann::json up = down;
        up["type"] = "keyUp";
        up.erase("text");
        call("Input.dispatchKeyEvent", up, true);
    }
}

void Browser::insertText(const std::string& text) {
    call("Input.insertText", {{"text", text}}, true);
}

bool Browser::tap(const std::string& selector) {
    const auto box =
        evaluate("(() => { const r = document.querySelector(" + nlohmann::json(selector).dump() +
                 ").getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()");
    if (!box || !box->is_array() || box->size() != 2) {
        return false;
    }
    const nlohmann::json point = {{"x", (*box)[0]}, {"y", (*box)[1]}};
    const bool touched =
        call("Input.dispatchTouchEvent", {{"type", "touchStart"}, {"touchPoints", {point}}}, true) &&
        call("Input.dispatchTouchEvent", {{"type", "touchEnd"}, {"touchPoints", nlohmann::json::array()}},
             true);
    return touched;
}

std::optional<std::string> Browser::screenshot(double x, double y, double width, double height) {
    const auto shot =
        call("Page.captureScreenshot",
             {{"format", "png"},
              {"clip", {{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"scale", 1}}}},
             true);
    if (!shot || !shot->contains("data")) {
        return std::nullopt;
    }
    // Base64, as the protocol carries binary data.
    const std::string text = (*shot)["data"];
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(digits, c);
        if (c == '=' || at == nullptr || c == '\0') {
            continue;
        }
        bits = bits << 6 | static_cast<unsigned>(at - digits);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>(bits >> count & 0xFF);
        }
    }
    return bytes;
}

void Browser::closeTab() {
    call("Target.closeTarget", {{"targetId", target_}}, false);
    session_.clear();
}

}  // namespace sky::testing
