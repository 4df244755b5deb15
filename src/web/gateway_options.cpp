#include "web/gateway_options.hpp"

#include <charconv>

namespace sky::web {

namespace {

std::optional<int> count(const std::string& text, int most) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > most) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

ParsedOptions parseGatewayOptions(const std::vector<std::string>& words, const GatewayOptions& defaults) {
    GatewayOptions options = defaults;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const std::string& word = words[at];
        if (word == "--") {
            options.frontDoorOptions.assign(words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end());
            break;
        }
        if (word == "--help" || word == "--version") {
            (word == "--help" ? options.help : options.version) = true;
            continue;
        }
        const auto equals = word.find('=');
        const std::string name = word.substr(0, equals);
        if (equals == std::string::npos) {
            return {std::nullopt, "unknown option " + word + " (options take their value after =)"};
        }
        const std::string value = word.substr(equals + 1);
        if (value.empty()) {
            return {std::nullopt, name + " needs a value"};
        }
        if (name == "--listen") {
            options.listen = value;
        } else if (name == "--origin") {
            options.origins.push_back(value);
        } else if (name == "--trust-proxy") {
            options.trustedProxies.push_back(value);
        } else if (name == "--web-dir") {
            options.webDir = value;
        } else if (name == "--front-door") {
            options.frontDoor = value;
        } else if (name == "--max-callers" || name == "--max-per-address") {
            const auto limit = count(value, 32767);
            if (!limit) {
                return {std::nullopt, word + " is not a number from 1 to 32767"};
            }
            (name == "--max-callers" ? options.maxCallers : options.maxPerAddress) = *limit;
        } else {
            return {std::nullopt, "unknown option " + name};
        }
    }
    return {options, {}};
}

int frontDoorNodeCount(const std::vector<std::string>& frontDoorOptions) {
    int nodes = 4;
    for (std::size_t at = 0; at < frontDoorOptions.size(); ++at) {
        std::string word = frontDoorOptions[at];
        if ((word == "--nodes" || word == "--node") && at + 1 < frontDoorOptions.size()) {
            word += "=" + frontDoorOptions[++at];
        }
        if (word.starts_with("--node=")) {
            nodes = 1;
        } else if (word.starts_with("--nodes=")) {
            const std::string range = word.substr(8);
            const auto dash = range.find('-');
            const auto first =
                dash == std::string::npos ? std::optional<int>(1) : count(range.substr(0, dash), 32767);
            const auto last = count(dash == std::string::npos ? range : range.substr(dash + 1), 32767);
            if (first && last && *first <= *last) {
                nodes = *last - *first + 1;
            }
        }
    }
    return nodes;
}

std::string gatewayHelp(const GatewayOptions& defaults) {
    return "Usage: skyhol-web [OPTION]... [-- FRONT-DOOR OPTION...]\n"
           "Serves the SKY HOLLOW terminal page and runs the front door (skyhol-node)\n"
           "for each caller whose page connects, the page's WebSocket as his line.\n"
           "\n"
           "  --listen=ADDR:PORT     where to listen when systemd hands over no socket\n"
           "                         (default: " +
           defaults.listen +
           ")\n"
           "  --origin=ORIGIN        a page's origin allowed to connect besides the\n"
           "                         gateway's own, as the browser sends it\n"
           "                         (https://bbs.example.org); may be repeated\n"
           "  --trust-proxy=ADDR     a reverse proxy whose X-Forwarded-For names the\n"
           "                         caller; may be repeated\n"
           "  --max-callers=N        callers at once (default: the front door's nodes)\n"
           "  --max-per-address=N    callers at once from one address (default: " +
           std::to_string(defaults.maxPerAddress) +
           ")\n"
           "  --web-dir=DIR          the page's files (default: " +
           defaults.webDir +
           ")\n"
           "  --front-door=PROGRAM   the front door (default: " +
           defaults.frontDoor +
           ")\n"
           "  --help                 this text\n"
           "  --version              the version\n"
           "\n"
           "The options after -- go to the front door, such as --lord-dir and --nodes.\n"
           "What goes wrong goes to the system log; standard error is never written.\n";
}

}  // namespace sky::web
