#include "base/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "base/endings.hpp"
#include "base/file_calls.hpp"

namespace sky {

using namespace file_calls;

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string resolveName(std::string_view path) {
    std::string wanted(path);
    struct stat info {};
    if (wanted.empty() || ::stat(wanted.c_str(), &info) == 0) {
        return wanted;
    }
    const auto slash = wanted.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : wanted.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? wanted : wanted.substr(slash + 1);
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return wanted;
    }
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        if (sameIgnoringCase(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    if (found.empty()) {
        return wanted;
    }
    return slash == std::string::npos ? found : directory + found;
}

int errorCodeFor(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return errors::fileNotFound;
        case EIO:
        case ENXIO:
            return errors::deviceIoError;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
            return errors::badFileName;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return errors::permissionDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return errors::diskFull;
        case ENOTDIR:
        case ELOOP:
            return errors::pathNotFound;
        default:
            return errors::pathFileAccessError;
    }
}

void failWithErrno(int errnoValue) {
    throw ProgramError{errorCodeFor(errnoValue), errnoValue};
}

TextReader::TextReader(std::string_view path) : file_(nullptr), lineEnd_('\r') {
    checkName(path);
    const std::string name = resolveName(path);
    // Not blocking on a FIFO, and only regular files: a device never ends.
    Descriptor fd(openOrFail(name, O_RDONLY | O_NONBLOCK));
    regularFile(fd.get());
    file_ = ::fdopen(fd.get(), "rb");
    if (file_ == nullptr) {
        failWithErrno(errno);
    }
    fd.release();
    lineEnd_ = holdsCr() ? int{'\r'} : int{'\n'};
}

TextReader::~TextReader() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

int TextReader::get() {
    const int c = std::getc(file_);
    if (c == EOF && std::ferror(file_) != 0) {
        failWithErrno(EIO);
    }
    return c;
}

// A look through the file for its first CR, a buffer at a time, and back to
// its start.
bool TextReader::holdsCr() {
    std::array<char, 4096> buffer{};
    bool found = false;
    while (!found) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file_);
        found = std::memchr(buffer.data(), '\r', got) != nullptr;
        if (got < buffer.size()) {
            break;
        }
    }
    if (std::ferror(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
        failWithErrno(EIO);
    }
    return found;
}

bool TextReader::readLine(std::string& line) {
    line.clear();
    int c = get();
    if (c == EOF) {
        return false;
    }
    while (c != EOF && c != lineEnd_) {
        if (line.size() < longestLine) {
            line.push_back(static_cast<char>(c));
        }
        c = get();
    }
    if (c == '\r') {
        const int next = get();
        if (next != '\n' && next != EOF) {
            std::ungetc(next, file_);
        }
    }
    return true;
}

std::string TextReader::nextLine() {
    std::string line;
    if (!readLine(line)) {
        throw ProgramError{errors::inputPastEnd};
    }
    return line;
}

RawReader::~RawReader() {
    ::close(fd_);
}

std::string_view RawReader::read(char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd_, buffer + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failWithErrno(errno);
        }
        if (n == 0) {
            throw ProgramError{errors::inputPastEnd};
        }
        got += static_cast<std::size_t>(n);
    }
    return {buffer, size};
}

namespace {

// An ordinary file opened and locked whole. A file renamed over the name
// while the lock was awaited (a rotated log, a rewritten player file) is let
// go for the one at the name now, so the lock always covers what the name
// holds.
Descriptor openLocked(const std::string& name, int flags, void (*fail)(int error, const std::string& name),
                      short lockType = F_WRLCK) {
    for (int races = 1;; ++races) {
        // Without O_NONBLOCK a FIFO with no reader would block here for good.
        const int raw = openRetrying(name, flags | O_NONBLOCK);
        if (raw < 0 && errno == ENXIO) {
            refuseSpecialFile();
        } else if (raw < 0) {
            fail(errno, name);
        }
        Descriptor fd(raw);
        try {
            regularFile(fd.get());
            lockWholeFile(fd.get(), name, lockType);
            if (stillNamed(name, fd.get())) {
                return fd;
            }
        } catch (const ProgramError& error) {
            // Removed by another machine's node after the open: the file at
            // the name now is the one to lock.
            if (races == mostRaces || !racedByAnotherNode(error.cause, name, flags | O_CREAT)) {
                throw;
            }
            pauseAfterRace(races);
        }
    }
}

constexpr int appendFlags = O_WRONLY | O_APPEND;

}  // namespace

void appendBlock(std::string_view path, std::string_view block) {
    checkName(path);
    const std::string name = resolveName(path);
    Descriptor fd = openLocked(name, appendFlags | O_CREAT, failOpening);
    // Every writer holds the lock, so the end found now is where this block
    // begins; a block that does not fit is cut off again, and the next one
    // starts on a line of its own.
    const off_t start = ::lseek(fd.get(), 0, SEEK_END);
    if (start < 0) {
        failWithErrno(errno);
    }
    try {
        writeAll(fd.get(), block);
    } catch (const ProgramError&) {
        while (::ftruncate(fd.get(), start) != 0 && errno == EINTR) {
        }
        throw;
    }
    // Closing the descriptor gives the lock back.
    fd.close();
}

std::int64_t openAndMeasure(std::string_view path) {
    checkName(path);
    const std::string name = resolveName(path);
    for (int races = 1;; ++races) {
        int fd = openRetrying(name, O_RDWR | O_CREAT | O_NONBLOCK);
        // A file the door may only read is still there to be read, and one
        // missing where the door may not create it is simply missing.
        if (fd < 0 && (errno == EACCES || errno == EROFS)) {
            fd = openRetrying(name, O_RDONLY | O_NONBLOCK);
            if (fd < 0 && errno == ENOENT) {
                return 0;
            }
        }
        if (fd < 0) {
            failOpening(errno, name);
        }
        Descriptor file(fd);
        try {
            return static_cast<std::int64_t>(regularFile(file.get()).st_size);
        } catch (const ProgramError& error) {
            // Removed by another machine's node between the open and the look.
            if (races == mostRaces || !racedByAnotherNode(error.cause, name, O_CREAT)) {
                throw;
            }
        }
        pauseAfterRace(races);
    }
}

void tryOpening(std::string_view path, FileUse use) {
    checkName(path);
    const std::string name = resolveName(path);
    const std::string target = linkTarget(name);
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno != ENOENT || use == FileUse::Read || !isDirectory(directoryOf(target))) {
            failOpening(errno, name);
        }
        // The door's open would make it here.
        if (::faccessat(AT_FDCWD, directoryOf(target).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            failWithErrno(errno);
        }
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        refuseSpecialFile();
    }
    int flags = O_RDONLY;
    if (use == FileUse::Append) {
        flags = appendFlags;
    } else if (use == FileUse::Update) {
        flags = O_RDWR;
    }
    const Descriptor fd(openOrFail(name, flags | O_NONBLOCK));
    regularFile(fd.get());
}

void removeFile(std::string_view path) {
    checkName(path);
    // Through a link the file goes and the link stays, as a rewrite keeps it.
    const std::string name = linkTarget(resolveName(path));
    struct stat info {};
    // Only an ordinary file is the door's to delete, never a device or a FIFO.
    if (::lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) {
        failWithErrno(errno);
    }
}

RawReader::RawReader(std::string_view path, bool sharedLock) : fd_(-1), length_(0) {
    checkName(path);
    const std::string name = resolveName(path);
    Descriptor fd = sharedLock ? openLocked(name, O_RDONLY, failOpening, F_RDLCK)
                               : Descriptor(openOrFail(name, O_RDONLY | O_NONBLOCK));
    length_ = static_cast<std::int64_t>(regularFile(fd.get()).st_size);
    fd_ = fd.get();
    fd.release();
}

LockedFile::LockedFile(std::string_view path, FileLock lock) : fd_(-1) {
    checkName(path);
    Descriptor fd = openLocked(
        resolveName(path), O_RDWR | O_CREAT, [](int error, const std::string&) { failWithErrno(error); },
        lock == FileLock::Shared ? F_RDLCK : F_WRLCK);
    fd_ = fd.get();
    fd.release();
}

LockedFile::~LockedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::int64_t LockedFile::length() const {
    return static_cast<std::int64_t>(regularFile(fd_).st_size);
}

FileIdentity LockedFile::identity() const {
    const struct stat info = regularFile(fd_);
    return {.device = static_cast<std::uint64_t>(info.st_dev),
            .inode = static_cast<std::uint64_t>(info.st_ino)};
}

std::size_t LockedFile::readAt(std::int64_t offset, char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n =
            ::pread(fd_, buffer + got, size - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failWithErrno(errno);
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

void LockedFile::writeAt(std::int64_t offset, std::string_view bytes) {
    const std::int64_t before = length();
    const auto end = offset + static_cast<std::int64_t>(bytes.size());
    std::int64_t at = offset;
    try {
        while (!bytes.empty()) {
            const ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at));
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                failWithErrno(errno);
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
            at += written;
        }
    } catch (const ProgramError&) {
        // A record appended on a full disk goes whole or not at all: what
        // it added past the old end, and the stray tail it was to cover, is
        // cut off again. A write inside the file has nothing to cut.
        if (end > before) {
            while (::ftruncate(fd_, static_cast<off_t>(std::min(offset, before))) != 0 && errno == EINTR) {
            }
        }
        throw;
    }
}

void LockedFile::truncate(std::int64_t length) {
    while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        if (errno != EINTR) {
            failWithErrno(errno);
        }
    }
}

void LockedFile::unlock() {
    unlockWholeFile(fd_);
}

void LockedFile::close() {
    Descriptor fd(fd_);
    fd_ = -1;
    fd.close();
}

void removeIfEmpty(std::string_view path) {
    checkName(path);
    const std::string name = linkTarget(resolveName(path));
    struct stat info {};
    // Only an ordinary file is the door's to delete, never a device or a FIFO.
    if (::lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    const int raw = openRetrying(name, O_RDWR | O_NONBLOCK);
    if (raw < 0 && (errno == EACCES || errno == EPERM)) {
        // Not ours to lock: delete it as before, but only while still empty.
        if (info.st_size == 0) {
            removeFile(path);
        }
        return;
    }
    if (raw < 0) {
        return;  // gone already: a file of that name now is another node's
    }
    Descriptor fd(raw);
    try {
        lockWholeFile(fd.get(), name);
        if (!stillNamed(name, fd.get()) || regularFile(fd.get()).st_size != 0) {
            return;
        }
    } catch (const ProgramError& error) {
        if (racedByAnotherNode(error.cause, name, O_CREAT)) {
            return;  // removed by another machine's node meanwhile
        }
        throw;
    }
    if (::unlink(name.c_str()) != 0 && errno != ENOENT && errno != ESTALE) {
        failWithErrno(errno);
    }
}

}  // namespace sky
