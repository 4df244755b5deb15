#include "web/ws_client.hpp"

#include <libwebsockets.h>

#include <cstring>
#include <deque>

namespace sky::testing {

namespace {

// Wakes the service every 100 ms, so that a wait for nothing stays bounded.
struct Tick {
    lws_sorted_usec_list_t sul;
    lws_context* context;
};

void onTick(lws_sorted_usec_list_t* sul) {
    auto* tick = reinterpret_cast<Tick*>(sul);
    lws_sul_schedule(tick->context, 0, &tick->sul, onTick, 100 * LWS_US_PER_MS);
}

}  // namespace

struct WsClient::State {
    Tick tick{};
    lws_context* context = nullptr;
    lws* wsi = nullptr;
    bool connected = false;
    bool closed = false;
    int refused = 0;
    std::string received;
    std::deque<std::pair<bool, std::string>> outgoing;  // binary?, bytes
    int closeCode = 0;
    std::string closeReason;
    bool dropping = false;
};

namespace {

int onClient(lws* wsi, lws_callback_reasons reason, void*, void* in, std::size_t len) {
    auto* state = static_cast<WsClient::State*>(lws_context_user(lws_get_context(wsi)));
    if (state == nullptr) {
        return 0;
    }
    switch (reason) {
        case LWS_CALLBACK_CLIENT_ESTABLISHED:
            state->connected = true;
            if (!state->outgoing.empty()) {
                lws_callback_on_writable(wsi);
            }
            break;
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            state->refused = static_cast<int>(lws_http_client_http_response(wsi));
            state->closed = true;
            state->wsi = nullptr;
            break;
        case LWS_CALLBACK_CLIENT_RECEIVE:
            state->received.append(static_cast<const char*>(in), len);
            break;
        case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
            if (len >= 2) {
                const auto* bytes = static_cast<const unsigned char*>(in);
                state->closeCode = bytes[0] << 8 | bytes[1];
                state->closeReason.assign(static_cast<const char*>(in) + 2, len - 2);
            }
            break;
        case LWS_CALLBACK_CLIENT_WRITEABLE: {
            if (state->dropping) {
                return -1;
            }
            if (state->outgoing.empty()) {
                break;
            }
            auto [binary, bytes] = state->outgoing.front();
            state->outgoing.pop_front();
            std::string buffer(LWS_PRE + bytes.size(), '\0');
            std::memcpy(buffer.data() + LWS_PRE, bytes.data(), bytes.size());
            lws_write(wsi, reinterpret_cast<unsigned char*>(buffer.data() + LWS_PRE), bytes.size(),
                      binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT);
            if (!state->outgoing.empty()) {
                lws_callback_on_writable(wsi);
            }
            break;
        }
        case LWS_CALLBACK_CLIENT_CLOSED:
            state->closed = true;
            state->wsi = nullptr;
            break;
        default:
            break;
    }
    return 0;
}

const lws_protocols protocols[] = {
    {"client", onClient, 0, 4096, 0, nullptr, 4096},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

}  // namespace

WsClient::WsClient(const std::string& port, bool sendOrigin, const std::string& path)
    : state_(std::make_unique<State>()) {
    lws_set_log_level(0, nullptr);
    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = protocols;
    info.user = state_.get();
    state_->context = lws_create_context(&info);
    if (state_->context == nullptr) {
        state_->closed = true;
        return;
    }
    state_->tick.context = state_->context;
    lws_sul_schedule(state_->context, 0, &state_->tick.sul, onTick, 100 * LWS_US_PER_MS);
    const std::string host = "127.0.0.1:" + port;
    lws_client_connect_info connect{};
    connect.context = state_->context;
    connect.address = "127.0.0.1";
    connect.port = std::stoi(port);
    connect.path = path.c_str();
    connect.host = host.c_str();
    // libwebsockets writes the scheme before it.
    connect.origin = sendOrigin ? host.c_str() : nullptr;
    connect.local_protocol_name = "client";
    connect.pwsi = &state_->wsi;
    if (lws_client_connect_via_info(&connect) == nullptr) {
        state_->closed = true;
    }
}

WsClient::~WsClient() {
    if (state_->context != nullptr) {
        lws_context_destroy(state_->context);
    }
}

bool WsClient::until(const std::function<bool()>& done, std::chrono::seconds patience) {
    // At least one turn of the service, even with no patience.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    do {
        if (done()) {
            return true;
        }
        if (state_->context == nullptr) {
            return false;
        }
        lws_service(state_->context, 0);
    } while (std::chrono::steady_clock::now() < deadline);
    return done();
}

bool WsClient::connected() const {
    return state_->connected;
}
bool WsClient::closed() const {
    return state_->closed;
}
int WsClient::refusedWith() const {
    return state_->refused;
}
const std::string& WsClient::received() const {
    return state_->received;
}
int WsClient::closeCode() const {
    return state_->closeCode;
}
std::string WsClient::closeReason() const {
    return state_->closeReason;
}

void WsClient::sendBinary(const std::string& bytes) {
    state_->outgoing.emplace_back(true, bytes);
    if (state_->wsi != nullptr && state_->connected) {
        lws_callback_on_writable(state_->wsi);
    }
}

void WsClient::sendText(const std::string& text) {
    state_->outgoing.emplace_back(false, text);
    if (state_->wsi != nullptr && state_->connected) {
        lws_callback_on_writable(state_->wsi);
    }
}

void WsClient::drop() {
    if (state_->context != nullptr) {
        lws_context_destroy(state_->context);
        state_->context = nullptr;
        state_->closed = true;
    }
}

}  // namespace sky::testing
