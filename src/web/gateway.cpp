#include "web/gateway.hpp"

#include <arpa/inet.h>
#include <libwebsockets.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>

#include "web/byte_queue.hpp"
#include "web/caller_rules.hpp"
#include "web/front_door.hpp"
#include "web/listen_socket.hpp"

namespace sky::web {

namespace {

// What the gateway holds for a caller on its way to his browser; the door
// is read no further meanwhile. Keys the other way are few.
constexpr std::size_t towardsBrowser = std::size_t{64} * 1024;
constexpr std::size_t towardsDoor = std::size_t{4} * 1024;
// One frame at a time, so that a slow browser never has lws buffer much.
constexpr std::size_t frame = 4096;
constexpr int cannotStart = 71;

// What a caller turned away reads on his page, as a busy telnet node says it.
constexpr std::string_view gatewayFull = "All nodes are busy, try again later.";
constexpr std::string_view addressFull = "Too many connections from your address, try again later.";
// A refusal by the gateway's rules. 1013 (try again later) says it better,
// but came after RFC 6455, and clients that check codes strictly refuse it.
constexpr auto turnedAway = LWS_CLOSE_STATUS_POLICY_VIOLATION;

volatile std::sig_atomic_t stopping = 0;
lws_context* running = nullptr;

struct Gateway;

struct Caller {
    Gateway* gateway = nullptr;
    lws* socket = nullptr;  // the browser's WebSocket; null once closed
    lws* line = nullptr;    // the door's end of the line; null once closed
    std::string address;
    int port = 0;
    pid_t door = -1;
    ByteQueue out{towardsBrowser};
    ByteQueue in{towardsDoor};
    bool doorReading = true;  // the line is polled for the door's bytes
    bool doorEnded = false;
    bool counted = false;
    std::string_view refusal;
};

struct Gateway {
    GatewayOptions options;
    CallerCount count;
    lws_vhost* vhost = nullptr;
};

struct Session {
    Caller* caller;
};

void tell(int priority, const std::string& line) {
    ::syslog(priority, "%s", line.c_str());
}

void lwsLog(int level, const char* line) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    tell(level == LLL_ERR ? LOG_ERR : LOG_WARNING, "libwebsockets: " + text);
}

std::string header(lws* wsi, lws_token_indexes token) {
    const int length = lws_hdr_total_length(wsi, token);
    if (length <= 0 || length > 4096) {
        return {};
    }
    std::string value(static_cast<std::size_t>(length) + 1, '\0');
    if (lws_hdr_copy(wsi, value.data(), length + 1, token) < 0) {
        return {};
    }
    value.resize(static_cast<std::size_t>(length));
    return value;
}

// The connection's own address and port.
std::pair<std::string, int> peerOf(lws* wsi) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(lws_get_socket_fd(wsi), reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
        return {"unknown", 0};
    }
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (peer.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&peer);
        ::inet_ntop(AF_INET, &v4->sin_addr, text.data(), text.size());
        return {text.data(), ntohs(v4->sin_port)};
    }
    if (peer.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&peer);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text.data(), text.size());
        std::string address = text.data();
        // A v4 caller on a socket of both families is named as v4.
        if (address.starts_with("::ffff:") && address.find('.') != std::string::npos) {
            address.erase(0, 7);
        }
        return {address, ntohs(v6->sin6_port)};
    }
    return {"unknown", 0};
}

void release(Caller* caller) {
    if (caller->socket == nullptr && caller->line == nullptr) {
        if (caller->counted) {
            caller->gateway->count.leave(caller->address);
        }
        delete caller;
    }
}

// The caller has gone: his door's line is hung up at once, and the door sees
// the carrier drop as on a telnet line. What it still writes is dropped.
void hangUp(Caller* caller) {
    if (caller->line != nullptr) {
        ::shutdown(lws_get_socket_fd(caller->line), SHUT_RDWR);
        lws_rx_flow_control(caller->line, 1);
        caller->doorReading = true;
    }
}

int refuse(lws* wsi, unsigned status, const char* why) {
    lws_return_http_status(wsi, status, why);
    return 1;
}

bool startDoor(Caller* caller) {
    Gateway& gateway = *caller->gateway;
    const FrontDoorRun run = startFrontDoor(gateway.options.frontDoor, gateway.options.frontDoorOptions,
                                            caller->address, caller->port);
    if (run.line < 0) {
        tell(LOG_ERR, "cannot start the front door " + gateway.options.frontDoor + " for " + caller->address +
                          ": " + std::strerror(run.error));
        return false;
    }
    lws_adopt_desc_t adopt{};
    adopt.vh = gateway.vhost;
    adopt.type = LWS_ADOPT_RAW_FILE_DESC;
    adopt.fd.filefd = run.line;
    adopt.vh_prot_name = "skyhollow-line";
    adopt.opaque = caller;
    caller->line = lws_adopt_descriptor_vhost_via_info(&adopt);
    if (caller->line == nullptr) {
        tell(LOG_ERR, "cannot watch the front door's line for " + caller->address);
        return false;
    }
    caller->door = run.pid;
    tell(LOG_INFO, "caller " + caller->address + " port " + std::to_string(caller->port) +
                       ": front door pid " + std::to_string(run.pid));
    return true;
}

int onCaller(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len) {
    auto* session = static_cast<Session*>(user);
    auto* gateway = static_cast<Gateway*>(lws_context_user(lws_get_context(wsi)));
    switch (reason) {
        case LWS_CALLBACK_HTTP_CONFIRM_UPGRADE: {
            if (header(wsi, WSI_TOKEN_GET_URI) != "/ws") {
                return refuse(wsi, HTTP_STATUS_NOT_FOUND, "Not found");
            }
            if (!originAllowed(header(wsi, WSI_TOKEN_ORIGIN), header(wsi, WSI_TOKEN_HOST),
                               gateway->options.origins)) {
                tell(LOG_NOTICE, "refused a call from " + peerOf(wsi).first + ": foreign origin");
                return refuse(wsi, HTTP_STATUS_FORBIDDEN, "Forbidden: this page may not call here");
            }
            return 0;
        }
        case LWS_CALLBACK_ESTABLISHED: {
            auto* caller = new Caller;
            caller->gateway = gateway;
            caller->socket = wsi;
            session->caller = caller;
            const auto [peer, port] = peerOf(wsi);
            caller->address =
                callerAddress(peer, header(wsi, WSI_TOKEN_X_FORWARDED_FOR), gateway->options.trustedProxies);
            caller->port = caller->address == peer ? port : 0;
            const Admission admission = gateway->count.admit(caller->address);
            if (admission != Admission::Admitted) {
                caller->refusal = admission == Admission::GatewayFull ? gatewayFull : addressFull;
                tell(LOG_NOTICE, "turned away " + caller->address + ": " + std::string(caller->refusal));
                caller->out.push(caller->refusal);
                caller->out.push("\r\n");
                lws_callback_on_writable(wsi);
                return 0;
            }
            caller->counted = true;
            if (!startDoor(caller)) {
                caller->refusal = "SKY HOLLOW cannot be played at the moment, sorry.";
                caller->out.push(caller->refusal);
                caller->out.push("\r\n");
                lws_callback_on_writable(wsi);
            }
            return 0;
        }
        case LWS_CALLBACK_RECEIVE: {
            Caller* caller = session->caller;
            if (!lws_frame_is_binary(wsi)) {
                static constexpr char why[] = "binary frames only";
                lws_close_reason(wsi, LWS_CLOSE_STATUS_UNACCEPTABLE_OPCODE,
                                 reinterpret_cast<unsigned char*>(const_cast<char*>(why)), sizeof why - 1);
                return -1;
            }
            if (caller->line == nullptr) {
                return 0;  // turned away, or the door has ended
            }
            const std::size_t taken = caller->in.push(std::string_view(static_cast<const char*>(in), len));
            if (taken < len) {
                // A caller who types faster than the door reads loses what
                // overflows, as on a line whose buffer is full.
                tell(LOG_NOTICE, "caller " + caller->address + ": keys dropped, the door is not reading");
            }
            if (caller->in.room() < frame) {
                lws_rx_flow_control(wsi, 0);
            }
            lws_callback_on_writable(caller->line);
            return 0;
        }
        case LWS_CALLBACK_SERVER_WRITEABLE: {
            Caller* caller = session->caller;
            if (!caller->out.empty()) {
                std::array<unsigned char, LWS_PRE + frame> buffer{};
                const std::string_view piece = caller->out.front(frame);
                std::memcpy(buffer.data() + LWS_PRE, piece.data(), piece.size());
                if (lws_write(wsi, buffer.data() + LWS_PRE, piece.size(), LWS_WRITE_BINARY) < 0) {
                    return -1;
                }
                caller->out.pop(piece.size());
                // More to send, or the close to send after it.
                if (!caller->out.empty() || !caller->refusal.empty() || caller->doorEnded) {
                    lws_callback_on_writable(wsi);
                }
                if (caller->line != nullptr && !caller->doorReading && caller->out.room() >= frame) {
                    caller->doorReading = true;
                    lws_rx_flow_control(caller->line, 1);
                }
                return 0;
            }
            if (!caller->refusal.empty()) {
                lws_close_reason(wsi, turnedAway,
                                 reinterpret_cast<unsigned char*>(const_cast<char*>(caller->refusal.data())),
                                 std::min<std::size_t>(caller->refusal.size(), 120));
                return -1;
            }
            if (caller->doorEnded) {
                lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
                return -1;
            }
            return 0;
        }
        case LWS_CALLBACK_CLOSED: {
            Caller* caller = session->caller;
            if (caller == nullptr) {
                return 0;
            }
            session->caller = nullptr;
            caller->socket = nullptr;
            if (caller->line != nullptr) {
                tell(LOG_INFO, "caller " + caller->address + " port " + std::to_string(caller->port) +
                                   " hung up: the front door's line is closed");
            }
            hangUp(caller);
            release(caller);
            return 0;
        }
        default:
            break;
    }
    return lws_callback_http_dummy(wsi, reason, user, in, len);
}

int onLine(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len) {
    auto* caller = static_cast<Caller*>(lws_get_opaque_user_data(wsi));
    switch (reason) {
        case LWS_CALLBACK_RAW_RX_FILE: {
            std::array<char, frame> buffer{};
            const std::size_t most =
                caller->socket == nullptr ? buffer.size() : std::min(buffer.size(), caller->out.room());
            if (most == 0) {
                caller->doorReading = false;
                lws_rx_flow_control(wsi, 0);
                return 0;
            }
            const ssize_t got = ::read(lws_get_socket_fd(wsi), buffer.data(), most);
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
                return 0;
            }
            if (got <= 0) {
                return -1;  // the door has ended its side of the line
            }
            if (caller->socket != nullptr) {
                caller->out.push(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
                lws_callback_on_writable(caller->socket);
                if (caller->out.room() == 0) {
                    caller->doorReading = false;
                    lws_rx_flow_control(wsi, 0);
                }
            }
            return 0;
        }
        case LWS_CALLBACK_RAW_WRITEABLE_FILE: {
            while (!caller->in.empty()) {
                const std::string_view piece = caller->in.front(frame);
                const ssize_t put = ::write(lws_get_socket_fd(wsi), piece.data(), piece.size());
                if (put < 0) {
                    if (errno == EAGAIN || errno == EINTR) {
                        lws_callback_on_writable(wsi);
                        return 0;
                    }
                    return -1;
                }
                caller->in.pop(static_cast<std::size_t>(put));
            }
            if (caller->socket != nullptr) {
                lws_rx_flow_control(caller->socket, 1);
            }
            return 0;
        }
        case LWS_CALLBACK_RAW_CLOSE_FILE: {
            if (caller == nullptr) {
                return 0;
            }
            lws_set_opaque_user_data(wsi, nullptr);
            caller->line = nullptr;
            caller->doorEnded = true;
            if (caller->socket != nullptr) {
                tell(LOG_INFO, "caller " + caller->address + " port " + std::to_string(caller->port) +
                                   ": the front door ended the call");
                lws_callback_on_writable(caller->socket);
            }
            release(caller);
            return 0;
        }
        default:
            return 0;
    }
    (void)user;
    (void)in;
    (void)len;
}

// New connections, accepted here so that a socket from systemd and one
// bound by the gateway take the same way in.
int onListener(lws* wsi, lws_callback_reasons reason, void*, void*, std::size_t) {
    if (reason != LWS_CALLBACK_RAW_RX_FILE) {
        return 0;
    }
    auto* gateway = static_cast<Gateway*>(lws_context_user(lws_get_context(wsi)));
    for (int accepted = 0; accepted < 16; ++accepted) {
        const int fd = ::accept4(lws_get_socket_fd(wsi), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
                tell(LOG_ERR, std::string("cannot accept a connection: ") + std::strerror(errno));
            }
            break;
        }
        if (lws_adopt_socket_vhost(gateway->vhost, fd) == nullptr) {
            tell(LOG_ERR, "cannot take on a connection");
        }
    }
    return 0;
}

void onStop(int) {
    stopping = 1;
    if (running != nullptr) {
        lws_cancel_service(running);
    }
}

}  // namespace

int runGateway(const GatewayOptions& options) {
    ::openlog("skyhol-web", LOG_PID, LOG_DAEMON);
    lws_set_log_level(LLL_ERR | LLL_WARN, lwsLog);

    const Listener listener = openListener(options.listen);
    if (listener.fd < 0) {
        tell(LOG_ERR, listener.error);
        return cannotStart;
    }
    Gateway gateway{options,
                    CallerCount(options.maxCallers > 0 ? options.maxCallers
                                                       : frontDoorNodeCount(options.frontDoorOptions),
                                options.maxPerAddress)};

    // The kernel reaps the front doors; each one's end is seen on its line.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &ignore, nullptr);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    struct sigaction stop {};
    stop.sa_handler = onStop;
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);

    static const lws_protocols protocols[] = {
        {"skyhollow", onCaller, sizeof(Session), frame, 0, nullptr, frame},
        {"skyhollow-line", onLine, 0, 0, 0, nullptr, 0},
        {"skyhollow-listen", onListener, 0, 0, 0, nullptr, 0},
        {nullptr, nullptr, 0, 0, 0, nullptr, 0},
    };
    lws_http_mount mount{};
    mount.mountpoint = "/";
    mount.mountpoint_len = 1;
    mount.origin = gateway.options.webDir.c_str();
    mount.def = "index.html";
    mount.origin_protocol = LWSMPRO_FILE;
    // A ping after 30 s without a frame; a connection that answers none in
    // the next 30 s is dead, and the caller has hung up.
    static const lws_retry_bo_t alive = {nullptr, 0, 0, 30, 60, 0};

    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN_SERVER;
    info.protocols = protocols;
    info.mounts = &mount;
    info.user = &gateway;
    info.retry_and_idle_policy = &alive;
    // Tables for what the callers can use, not for the process's whole
    // descriptor limit: each caller holds a WebSocket and a line, and his
    // page a few more connections while it loads.
    info.fd_limit_per_thread = static_cast<unsigned>(std::min(4 * gateway.count.most(), 32767) + 64);
    info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
    info.vhost_name = "skyhollow";
    info.server_string = "skyhol-web";
    lws_context* context = lws_create_context(&info);
    if (context == nullptr) {
        tell(LOG_ERR, "cannot start libwebsockets");
        ::close(listener.fd);
        return cannotStart;
    }
    gateway.vhost = lws_create_vhost(context, &info);
    lws_adopt_desc_t adopt{};
    adopt.vh = gateway.vhost;
    adopt.type = LWS_ADOPT_RAW_FILE_DESC;
    adopt.fd.filefd = listener.fd;
    adopt.vh_prot_name = "skyhollow-listen";
    if (gateway.vhost == nullptr || lws_adopt_descriptor_vhost_via_info(&adopt) == nullptr) {
        tell(LOG_ERR, "cannot watch the listening socket");
        lws_context_destroy(context);
        return cannotStart;
    }
    running = context;
    tell(LOG_INFO, std::string("serving ") + gateway.options.webDir +
                       (listener.fromSystemd ? " on the socket from systemd" : " on " + options.listen));
    while (stopping == 0 && lws_service(context, 0) >= 0) {
    }
    running = nullptr;
    lws_context_destroy(context);
    tell(LOG_INFO, "stopped");
    return 0;
}

}  // namespace sky::web
