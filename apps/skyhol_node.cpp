// skyhol-node's main: the words of its command line, to the front door.
#include <string_view>
#include <vector>

#include "front_door/front_door.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    return sky::front_door::runFrontDoor(words);
}
