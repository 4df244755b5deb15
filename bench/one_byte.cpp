// The cost of starting any C++ program, for start_up to subtract: writes one
// byte and ends.
#include <unistd.h>

int main() {
    return ::write(1, "x", 1) == 1 ? 0 : 1;
}
