// A WebSocket client for the gateway's tests, on libwebsockets' client: the
// upgrade with a chosen Origin, binary or text messages, and how the
// gateway closed.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace sky::testing {

class WsClient {
public:
    // The page's own origin, http://127.0.0.1:<port>, or none.
    explicit WsClient(const std::string& port, bool sendOrigin = true, const std::string& path = "/ws");
    ~WsClient();
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;

    // Runs the client until `done` holds or `patience` runs out; whether it held.
    bool until(const std::function<bool()>& done, std::chrono::seconds patience = std::chrono::seconds(20));
    bool connected() const;
    bool closed() const;
    // The upgrade's HTTP status when it was refused.
    int refusedWith() const;
    void sendBinary(const std::string& bytes);
    void sendText(const std::string& text);
    const std::string& received() const;
    int closeCode() const;  // 0 until the gateway closed with a code
    std::string closeReason() const;
    // Hangs up without a close, as a tab does when it goes.
    void drop();

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace sky::testing
