// The cost of starting any C++ program, for start_up_time to subtract: one
// that uses the standard library's strings and vectors, so that it loads
// what the door loads, writes one byte and ends.
#include <unistd.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv, argv + argc);
    const std::string byte = words.empty() ? "x" : words.front().substr(0, 1);
    return ::write(1, byte.data(), 1) == 1 ? 0 : 1;
}
