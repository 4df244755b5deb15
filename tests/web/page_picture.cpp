// page_picture OUTPUT.PNG: the page at the main menu as Chromium draws it,
// the terminal alone, for docs/pictures/ (scripts/pictures.sh).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "web/browser.hpp"
#include "web/gateway_fixture.hpp"

using namespace sky::testing;

namespace {

// Waits in the page until the door has sent `text`.
bool heard(Browser& browser, const std::string& text) {
    const auto found = browser.evaluate(
        "new Promise((resolve) => { const look = () => (document.getElementById('terminal').textContent || "
        "'')"
        ".includes(" +
        nlohmann::json(text).dump() +
        ") ? resolve(true) : setTimeout(look, 50); look(); setTimeout(() => resolve(false), 30000); })");
    return found && found->is_boolean() && found->get<bool>();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: page_picture OUTPUT.PNG\n");
        return 64;
    }
    // The node directory below is made the current one.
    const std::string output = std::filesystem::absolute(argv[1]).string();
    const Tools tools = findTools({"chromium"});
    if (!tools.missing.empty()) {
        std::printf("%s\n", tools.missing.c_str());
        return 1;
    }
    NodeDirectory dir;
    makeNode(dir.path(), {});
    std::filesystem::remove(dir.path() + "/INFO.1");
    Gateway gateway(SKY_NODE_WRAPPER, {}, {"--lord-dir=" + dir.path(), "--nodes=1"});
    Browser browser(tools["chromium"]);
    if (!gateway.started() || !browser.started()) {
        std::printf("the gateway or chromium did not start\n");
        return 1;
    }
    browser.viewport(800, 600, false);
    browser.open(gateway.url());
    if (!heard(browser, "MORE")) {
        std::printf("the page never showed the first screen\n");
        return 1;
    }
    browser.type("\r");
    if (!heard(browser, "(I,J,V,S,R)")) {
        std::printf("the page never showed the main menu\n");
        return 1;
    }
    browser.evaluate(
        "new Promise((resolve) => term.write('', () => requestAnimationFrame(() => resolve(true))))");
    const auto box = browser.evaluate(
        "(() => { const r = document.getElementById('screen').getBoundingClientRect(); return [r.x, r.y, "
        "r.width, "
        "r.height]; })()");
    const auto png = box ? browser.screenshot((*box)[0], (*box)[1], (*box)[2], (*box)[3]) : std::nullopt;
    if (!png) {
        std::printf("no screenshot\n");
        return 1;
    }
    std::ofstream(output, std::ios::binary) << *png;
    std::printf("%s\n", output.c_str());
    return 0;
}
