#include "web/caller_rules.hpp"

#include <algorithm>
#include <cctype>

namespace sky::web {

namespace {

bool sameText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

bool originAllowed(std::string_view origin, std::string_view host, const std::vector<std::string>& allowed) {
    origin = trimmed(origin);
    if (origin.empty()) {
        return false;
    }
    for (std::string_view other : allowed) {
        if (other.ends_with('/')) {
            other.remove_suffix(1);
        }
        if (sameText(origin, other)) {
            return true;
        }
    }
    host = trimmed(host);
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (origin.size() > scheme.size() && sameText(origin.substr(0, scheme.size()), scheme)) {
            return !host.empty() && sameText(origin.substr(scheme.size()), host);
        }
    }
    return false;
}

std::string callerAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    if (forwardedFor.empty() ||
        std::find(trustedProxies.begin(), trustedProxies.end(), peer) == trustedProxies.end()) {
        return peer;
    }
    const auto comma = forwardedFor.rfind(',');
    const std::string_view last =
        trimmed(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    // Only what an address can be written with: the name goes to the log and
    // the front door's environment.
    const bool plain =
        !last.empty() && last.size() <= 45 && std::all_of(last.begin(), last.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == '.' || c == ':';
        });
    return plain ? std::string(last) : peer;
}

Admission CallerCount::admit(const std::string& address) {
    if (total_ >= most_) {
        return Admission::GatewayFull;
    }
    int& mine = perAddress_[address];
    if (mine >= mostPerAddress_) {
        if (mine == 0) {
            perAddress_.erase(address);
        }
        return Admission::AddressFull;
    }
    ++mine;
    ++total_;
    return Admission::Admitted;
}

void CallerCount::leave(const std::string& address) {
    const auto found = perAddress_.find(address);
    if (found == perAddress_.end()) {
        return;
    }
    --total_;
    if (--found->second == 0) {
        perAddress_.erase(found);
    }
}

}  // namespace sky::web
