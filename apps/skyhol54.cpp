/*
 * Hands the whole run to doorMain with release054; doorMain's result is the exit status.
 */
#include "door_main.hpp"

int main(int argc, char** argv) {
    return sky::doorMain(sky::releases::release054(), argc, argv);
}
