// skyhol-web's command line: where it listens, who may call and how many,
// where the page and the front door are, and the front door's own options
// after "--".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sky::web {

struct GatewayOptions {
    std::string listen = "127.0.0.1:8023";
    std::vector<std::string> origins;  // besides the page's own
    std::vector<std::string> trustedProxies;
    std::string webDir;
    std::string frontDoor;
    std::vector<std::string> frontDoorOptions;
    int maxCallers = 0;  // 0: the front door's node count
    int maxPerAddress = 2;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<GatewayOptions> options;
    std::string error;  // why there are none
};

// `defaults` gives the built-in web directory and front door.
ParsedOptions parseGatewayOptions(const std::vector<std::string>& words, const GatewayOptions& defaults);

// How many callers the front door's options let play at once: the size of
// --nodes=[FIRST-]LAST, 1 for --node, else the front door's default of 4.
int frontDoorNodeCount(const std::vector<std::string>& frontDoorOptions);

std::string gatewayHelp(const GatewayOptions& defaults);

}  // namespace sky::web
