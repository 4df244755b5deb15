// Who may call through the gateway: the page's origin, the caller's address
// behind a trusted proxy, and how many may be connected at once.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sky::web {

// Whether a WebSocket upgrade with this Origin comes from the page the
// gateway served (an http or https origin naming the request's Host) or from
// one of `allowed`. No Origin is never allowed: every browser sends one.
bool originAllowed(std::string_view origin, std::string_view host, const std::vector<std::string>& allowed);

// The caller's address: the last one of X-Forwarded-For (the one the proxy
// itself added) when the connection comes from a trusted proxy, else the
// connection's own.
std::string callerAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies);

enum class Admission { Admitted, GatewayFull, AddressFull };

class CallerCount {
public:
    CallerCount(int most, int mostPerAddress) : most_(most), mostPerAddress_(mostPerAddress) {}
    Admission admit(const std::string& address);
    void leave(const std::string& address);
    int total() const { return total_; }
    int most() const { return most_; }

private:
    int most_;
    int mostPerAddress_;
    int total_ = 0;
    std::map<std::string, int> perAddress_;
};

}  // namespace sky::web
