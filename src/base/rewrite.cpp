#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "base/endings.hpp"
#include "base/file_calls.hpp"
#include "base/files.hpp"

namespace sky {

using file_calls::Descriptor;

namespace {

constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t drawnLetters = 6;

// A fresh scratch name beside `name`: "INFO.1.k3Zq8a.tmp". Whatever
// already stands at a name drawn is left alone and another is drawn.
std::string scratchNameFor(const std::string& name) {
    // Drawn afresh each time: a forked process shares no state to repeat.
    std::random_device device;
    std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32U) | device();
    std::string scratch = name + ".";
    for (std::size_t i = 0; i < drawnLetters; ++i) {
        scratch.push_back(letters[bits % letters.size()]);
        bits /= letters.size();
    }
    return scratch + scratchSuffix;
}

constexpr int mostDraws = 100;

// The unnamed files of O_TMPFILE are named through /proc.
std::string procNameOf(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The copy, opened for writing. Where the file system can, it has no name
// until it is whole, so a run killed halfway leaves nothing behind; else it
// is made new under a name no one else has, never through a link.
Descriptor scratchFile(const std::string& name, mode_t mode, std::string& scratch) {
    if (::access("/proc/self/fd", X_OK) == 0) {
        // The directory is the sysop's setting, a link to it his own.
        const std::string directory = file_calls::directoryOf(name) + "/.";
        const int raw = file_calls::openWithoutLinks(directory, O_TMPFILE | O_WRONLY, mode);
        if (raw >= 0) {
            scratch.clear();
            return Descriptor(raw);
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            file_calls::failOpening(errno, name);
        }
    }
    for (int draws = 0;; ++draws) {
        scratch = scratchNameFor(name);
        const int raw = file_calls::openWithoutLinks(scratch, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK, mode);
        if (raw >= 0) {
            return Descriptor(raw);
        }
        if (errno != EEXIST || draws == mostDraws) {
            file_calls::failOpening(errno, scratch);
        }
    }
}

// Names the unnamed copy, for the rename.
std::string nameScratch(int fd, const std::string& name) {
    for (int draws = 0;; ++draws) {
        std::string scratch = scratchNameFor(name);
        if (::linkat(AT_FDCWD, procNameOf(fd).c_str(), AT_FDCWD, scratch.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return scratch;
        }
        if (errno != EEXIST || draws == mostDraws) {
            failWithErrno(errno);
        }
    }
}

// The mode an ordinary new file gets.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The copy takes the owner and group of the file it replaces. A door that
// is not root may give a file only to itself, and to a group it is in, so
// the group is tried alone when both together are refused.
void keepOwner(int fd, const struct stat& replaced) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
    }
}

// A link stays a link: the file it leads to is the one replaced, in its own
// directory, where the rename can reach it.
std::string fileBehind(std::string_view path) {
    file_calls::checkName(path);
    return file_calls::linkTarget(resolveName(path));
}

}  // namespace

FileRewrite::FileRewrite(std::string_view path) : name_(fileBehind(path)), fd_(-1) {
    struct stat existing {};
    const bool exists = ::stat(name_.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode)) {
            file_calls::refuseSpecialFile();
        }
        // A file the door may not write stays as its owner left it: the
        // rename would replace it all the same.
        Descriptor writable(file_calls::openOrFail(name_, O_WRONLY | O_NONBLOCK));
    }
    Descriptor fd = scratchFile(name_, 0600, scratch_);
    fd_ = fd.get();
    fd.release();
    try {
        // The owner first: a change of owner clears the set-id bits.
        if (exists) {
            keepOwner(fd_, existing);
        }
        if (::fchmod(fd_, exists ? existing.st_mode & 07777 : newFileMode()) != 0) {
            failWithErrno(errno);
        }
    } catch (...) {
        abandon();
        throw;
    }
}

FileRewrite::~FileRewrite() {
    abandon();
}

void FileRewrite::abandon() {
    if (fd_ >= 0) {
        // The name is this rewrite's alone.
        if (!scratch_.empty()) {
            ::unlink(scratch_.c_str());
        }
        ::close(fd_);
        fd_ = -1;
    }
}

void FileRewrite::write(std::string_view bytes) {
    try {
        file_calls::writeAll(fd_, bytes);
    } catch (...) {
        abandon();
        throw;
    }
}

void FileRewrite::commit() {
    try {
        if (::fsync(fd_) != 0 && errno != EINVAL) {
            failWithErrno(errno);
        }
        if (scratch_.empty()) {
            scratch_ = nameScratch(fd_, name_);
        }
        if (::rename(scratch_.c_str(), name_.c_str()) != 0) {
            failWithErrno(errno);
        }
        scratch_.clear();
    } catch (...) {
        abandon();
        throw;
    }
    Descriptor fd(fd_);
    fd_ = -1;
    fd.close();
}

void replaceFile(std::string_view path, std::string_view contents) {
    FileRewrite rewrite(path);
    rewrite.write(contents);
    rewrite.commit();
}

namespace {

// The backup as a copy, for file systems without hard links.
void copyInto(const std::string& name, std::string_view backup) {
    Descriptor from(file_calls::openOrFail(name, O_RDONLY | O_NONBLOCK));
    file_calls::regularFile(from.get());
    FileRewrite copy(backup);
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(from.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failWithErrno(errno);
        }
        if (got == 0) {
            break;
        }
        copy.write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    copy.commit();
}

}  // namespace

namespace {

// Whether `entry` of the file's directory is a scratch name drawn for `file`.
bool isScratchOf(std::string_view entry, std::string_view file) {
    const std::size_t drawnAt = file.size() + 1;
    return entry.size() == drawnAt + drawnLetters + std::string_view(scratchSuffix).size() &&
           entry.starts_with(file) && entry[file.size()] == '.' && entry.ends_with(scratchSuffix) &&
           entry.substr(drawnAt, drawnLetters).find_first_not_of(letters) == std::string_view::npos;
}

}  // namespace

void removeScratchCopies(std::string_view path) {
    const std::string name = fileBehind(path);
    const std::string directory = file_calls::directoryOf(name);
    const std::string file = name.substr(name.rfind('/') + 1);
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (!isScratchOf(entry->d_name, file)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode)) {
            (void)::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

void keepBackup(std::string_view path, std::string_view backup) {
    const std::string name = fileBehind(path);
    file_calls::regularFile(Descriptor(file_calls::openOrFail(name, O_RDONLY | O_NONBLOCK)).get());
    file_calls::checkName(backup);
    // The file itself under a second name, put in place by a rename: the
    // backup is whole at every moment, and costs nothing however large.
    std::string scratch;
    for (int draws = 0;; ++draws) {
        scratch = scratchNameFor(std::string(backup));
        if (::link(name.c_str(), scratch.c_str()) == 0) {
            break;
        }
        const int error = errno;
        if (error == EPERM || error == EXDEV || error == EMLINK || error == EOPNOTSUPP) {
            copyInto(name, backup);
            return;
        }
        if (error != EEXIST || draws == mostDraws) {
            file_calls::failOpening(error, scratch);
        }
    }
    if (::rename(scratch.c_str(), std::string(backup).c_str()) != 0) {
        const int error = errno;
        ::unlink(scratch.c_str());
        failWithErrno(error);
    }
}

}  // namespace sky
