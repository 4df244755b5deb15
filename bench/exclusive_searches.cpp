// Loaded into the door (LD_PRELOAD) for start_together's second run: every
// shared lock of a whole file the door asks for becomes an exclusive one,
// so the start-up searches that go side by side go one after another. The
// switch is the benchmark's alone; the door has none.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>

extern "C" int fcntl(int fd, int command, ...) {
    std::va_list arguments;
    va_start(arguments, command);
    // As the C library takes it: one word, whatever the command.
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    const bool setsLock =
        command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_SETLK || command == F_SETLKW;
    if (setsLock && argument != nullptr) {
        auto* lock = static_cast<struct flock*>(argument);
        if (lock->l_type == F_RDLCK && lock->l_start == 0 && lock->l_len == 0) {
            lock->l_type = F_WRLCK;
        }
    }
    return static_cast<int>(::syscall(SYS_fcntl, fd, command, argument));
}
