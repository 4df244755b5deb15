#include "base/file_calls.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include "base/endings.hpp"
#include "base/files.hpp"
#include "base/lock_waiter.hpp"

namespace sky::file_calls {

Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void Descriptor::close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        failWithErrno(errno);
    }
}

void checkName(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        throw ProgramError{errors::badFileName};
    }
}

void refuseSpecialFile() {
    throw ProgramError{errorCodeFor(EISDIR)};
}

struct stat regularFile(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        failWithErrno(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        refuseSpecialFile();
    }
    return info;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

// The rule Linux keeps for links in shared directories, here kept in every
// directory: a link is the door's to follow when it belongs to the user the
// door runs as, to root, or to whoever owns the directory it stands in.
// Anyone else's link could send the door's writes anywhere it may write.
bool mayFollow(const std::string& link, const struct stat& info) {
    if (info.st_uid == ::geteuid() || info.st_uid == 0) {
        return true;
    }
    struct stat directory {};
    return ::stat(directoryOf(link).c_str(), &directory) == 0 && directory.st_uid == info.st_uid;
}

}  // namespace

std::string linkTarget(std::string name) {
    constexpr int mostLinks = 40;  // as the kernel allows in one path
    for (int links = 0; links < mostLinks; ++links) {
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return name;
        }
        if (!mayFollow(name, info)) {
            // Refused as the kernel refuses such a link: access denied.
            throw ProgramError{errorCodeFor(EACCES), EACCES, name};
        }
        std::array<char, 4096> buffer{};
        const ssize_t length = ::readlink(name.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            failWithErrno(errno);
        }
        if (static_cast<std::size_t>(length) == buffer.size()) {
            failWithErrno(ENAMETOOLONG);
        }
        const std::string_view target(buffer.data(), static_cast<std::size_t>(length));
        // An absolute target, or one beside a link in the current directory,
        // is itself the name.
        if (target.starts_with('/') || name.find('/') == std::string::npos) {
            name = target;
        } else {
            std::string directory = directoryOf(name);
            if (directory != "/") {
                directory += '/';
            }
            name = directory.append(target);
        }
    }
    failWithErrno(ELOOP);
}

void failOpening(int errnoValue, const std::string& path) {
    if (errnoValue == ENOENT && !isDirectory(directoryOf(path))) {
        throw ProgramError{errors::pathNotFound, ENOENT};
    }
    failWithErrno(errnoValue);
}

namespace {

class KernelOpen : public OpenCall {
public:
    int open(const std::string& path, int flags, mode_t mode) override {
        return ::open(path.c_str(), flags, mode);
    }
};

OpenCall*& installedOpen() {
    static KernelOpen kernel;
    static OpenCall* call = &kernel;
    return call;
}

}  // namespace

OpenCallScope::OpenCallScope(OpenCall& call) : previous_(installedOpen()) {
    installedOpen() = &call;
}

OpenCallScope::~OpenCallScope() {
    installedOpen() = previous_;
}

int openWithoutLinks(const std::string& path, int flags, mode_t mode) {
    int fd = -1;
    do {
        fd = installedOpen()->open(path, flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool racedByAnotherNode(int errnoValue, const std::string& path, int flags) {
    switch (errnoValue) {
        case ESTALE:
        case EBADFD:
            return true;
        case EEXIST:
            return (flags & O_EXCL) == 0;
        case ENOENT:
            return (flags & O_CREAT) != 0 && isDirectory(directoryOf(path));
        default:
            return false;
    }
}

void pauseAfterRace(int races) {
    // The other node's create or delete is a matter of milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * races));
}

namespace {

int openChecked(const std::string& path, int flags, mode_t mode) {
    // The links on the way are checked, then their last target is opened as
    // no link, and must be the file that was checked: a link or another
    // file put there meanwhile sends the check round again.
    constexpr int mostChecks = 3;
    for (int checks = 1;; ++checks) {
        const std::string target = linkTarget(path);
        struct stat checked {};
        const bool existed = ::lstat(target.c_str(), &checked) == 0;
        const int fd = openWithoutLinks(target, flags, mode);
        if (fd < 0) {
            if (errno == ELOOP && checks < mostChecks) {
                continue;
            }
            return fd;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 &&
            (!existed || (opened.st_dev == checked.st_dev && opened.st_ino == checked.st_ino))) {
            return fd;
        }
        ::close(fd);
        if (checks == mostChecks) {
            errno = EAGAIN;
            return -1;
        }
    }
}

}  // namespace

int openRetrying(const std::string& path, int flags, mode_t mode) {
    for (int races = 1;; ++races) {
        const int fd = openChecked(path, flags, mode);
        if (fd >= 0 || races == mostRaces || !racedByAnotherNode(errno, path, flags)) {
            return fd;
        }
        const int error = errno;
        pauseAfterRace(races);
        errno = error;
    }
}

int openOrFail(const std::string& path, int flags, mode_t mode) {
    const int fd = openRetrying(path, flags, mode);
    if (fd < 0) {
        failOpening(errno, path);
    }
    return fd;
}

// Open-file-description locks belong to this descriptor alone, so no other
// open of the same file in the process can drop them; kernels without them
// get the classic per-process lock. Both kinds are fcntl locks, which NFS
// carries between machines.
void lockWholeFile(int fd, std::string_view name, short type) {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    int command = F_OFD_SETLK;
    for (std::uint64_t refused = 0; ::fcntl(fd, command, &whole) != 0;) {
        if (errno == EINVAL && command == F_OFD_SETLK) {
            command = F_SETLK;
        } else if (errno == EACCES || errno == EAGAIN) {
            pauseForLock(name, ++refused);
        } else if (errno != EINTR) {
            failWithErrno(errno);
        }
    }
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            failWithErrno(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool stillNamed(const std::string& name, int fd) {
    struct stat named {};
    const struct stat open = regularFile(fd);
    return ::stat(name.c_str(), &named) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void unlockWholeFile(int fd) {
    struct flock whole {};
    whole.l_type = F_UNLCK;
    whole.l_whence = SEEK_SET;
    // The kind lockWholeFile took: the classic one only where the kernel has
    // no open-file-description locks.
    int command = F_OFD_SETLK;
    while (::fcntl(fd, command, &whole) != 0) {
        if (errno == EINVAL && command == F_OFD_SETLK) {
            command = F_SETLK;
        } else if (errno != EINTR) {
            failWithErrno(errno);
        }
    }
}

}  // namespace sky::file_calls
