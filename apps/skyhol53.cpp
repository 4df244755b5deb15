/*
 * Hands the whole run to doorMain with release053; doorMain's result is the exit status.
 */
#include "door_main.hpp"

int main(int argc, char** argv) {
    return sky::doorMain(sky::releases::release053(), argc, argv);
}
