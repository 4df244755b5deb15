// skyhol-web, the browser gateway: a daemon, so what goes wrong goes to the
// system log and nothing to standard error; --help and --version answer on
// standard output.
#include <syslog.h>

#include <iostream>
#include <string>
#include <vector>

#include "web/gateway.hpp"

int main(int argc, char** argv) {
    sky::web::GatewayOptions defaults;
    defaults.webDir = SKY_WEB_DIR;
    defaults.frontDoor = SKY_FRONT_DOOR;
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    const sky::web::ParsedOptions parsed = sky::web::parseGatewayOptions(words, defaults);
    if (!parsed.options) {
        ::openlog("skyhol-web", LOG_PID, LOG_DAEMON);
        ::syslog(LOG_ERR, "bad command line: %s", parsed.error.c_str());
        std::cout << "skyhol-web: " << parsed.error << " (skyhol-web --help tells the options)\n";
        return 64;
    }
    if (parsed.options->help) {
        std::cout << sky::web::gatewayHelp(defaults);
        return 0;
    }
    if (parsed.options->version) {
        std::cout << "skyhol-web " SKY_PACKAGE_VERSION "\n";
        return 0;
    }
    return sky::web::runGateway(*parsed.options);
}
