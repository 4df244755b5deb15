// The Linux calls the door's file operations are made of: a descriptor that
// closes itself, opens that retry and fail with the error trap's codes,
// whole-file locks, and the rules on which files and links the door takes.
// Only base/ uses them; every layer above goes through files.hpp.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace sky::file_calls {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept;
    int get() const { return fd_; }
    // Hands the descriptor over to whoever closes it from now on.
    void release() { fd_ = -1; }
    // Closing can report a late write error; it counts.
    void close();

private:
    int fd_;
};

// A name with a NUL byte cannot reach the file system as written.
void checkName(std::string_view path);

// Only ordinary files are the door's: a directory, a FIFO or a device would
// fail oddly or never end.
[[noreturn]] void refuseSpecialFile();
struct stat regularFile(int fd);

bool isDirectory(const std::string& path);
std::string directoryOf(const std::string& path);

// The file a name stands for: a symbolic link, or a chain of them, followed
// to its last target, a relative target read from the link's own directory.
// A target that does not exist is where that file would be. Every rule on
// which links the door may follow belongs here: only a link of the door's
// own user, of root or of its directory's owner; any other is error 70,
// named in the error's `refusedLink`.
std::string linkTarget(std::string name);

// ENOENT names two faults: the file is missing, or the directory it should
// be in is.
[[noreturn]] void failOpening(int errnoValue, const std::string& path);

// The one open(2) beneath every file of the door, as a seam: a test puts
// its own in place to give the answers a network file system gives when
// another machine's node creates or removes the file at that moment, which
// a local disk never gives.
class OpenCall {
public:
    virtual ~OpenCall() = default;
    // As open(2): a descriptor, or -1 with errno set.
    virtual int open(const std::string& path, int flags, mode_t mode) = 0;
};

// Makes `call` the open while the scope lasts; the one before comes back.
class OpenCallScope {
public:
    explicit OpenCallScope(OpenCall& call);
    ~OpenCallScope();
    OpenCallScope(const OpenCallScope&) = delete;
    OpenCallScope& operator=(const OpenCallScope&) = delete;

private:
    OpenCall* previous_;
};

// Whether a failed open or lock of `path` may be another machine's node
// creating or removing the file at that moment: a stale handle, a handle
// gone bad, a file that exists though the create found none, or one
// missing beside its directory though the open would create it. A local
// disk gives none of these but the last, and that only for a directory
// removed meanwhile.
bool racedByAnotherNode(int errnoValue, const std::string& path, int flags);
// How often such a race is met before it counts as the failure it seems.
inline constexpr int mostRaces = 8;
// The moment between two tries after the `races`-th race in a row.
void pauseAfterRace(int races);

// Opens through the links linkTarget may follow, and only those. A race
// with another machine's node is tried again, a bounded number of times.
int openRetrying(const std::string& path, int flags, mode_t mode = 0666);
// Opens `path` itself, never through a link: for names no link may stand
// at, such as a scratch copy's.
int openWithoutLinks(const std::string& path, int flags, mode_t mode = 0666);
int openOrFail(const std::string& path, int flags, mode_t mode = 0666);

// Waits for a lock of the whole file named `name`, F_WRLCK (exclusive) or
// F_RDLCK (shared), trying without blocking and pausing for the lock waiter
// between tries.
void lockWholeFile(int fd, std::string_view name, short type = F_WRLCK);

// Gives back the lock lockWholeFile took, of either kind.
void unlockWholeFile(int fd);

void writeAll(int fd, std::string_view bytes);

// True while `name` still names the file open on `fd`: one deleted (or
// replaced) while we waited for its lock is no longer the shared file.
bool stillNamed(const std::string& name, int fd);

}  // namespace sky::file_calls
