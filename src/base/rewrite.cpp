#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "base/endings.hpp"
#include "base/file_calls.hpp"
#include "base/files.hpp"

namespace sky {

using file_calls::Descriptor;

namespace {

// The one scratch file of `name`, opened and locked. A fixed name means a run
// killed halfway leaves one stale copy that the next run takes over, never a
// pile of them. The lock keeps two writers out of the same copy; a copy that
// was renamed or removed while this run waited for it is not the scratch file
// any more, so it is opened afresh.
Descriptor lockedScratchFile(const std::string& name) {
    for (bool removed = false;;) {
        // Never through a link: whatever it pointed at would be emptied.
        const int raw = file_calls::openRetrying(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (raw < 0) {
            const int error = errno;
            // A stale copy another user left behind would block every later run.
            if (error == EACCES && !removed && ::unlink(name.c_str()) == 0) {
                removed = true;
                continue;
            }
            file_calls::failOpening(error, name);
        }
        Descriptor fd(raw);
        const struct stat opened = file_calls::regularFile(fd.get());
        file_calls::lockWholeFile(fd.get(), name);
        struct stat current {};
        if (::lstat(name.c_str(), &current) == 0 && current.st_dev == opened.st_dev &&
            current.st_ino == opened.st_ino) {
            return fd;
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
    scratch_ = name_ + scratchSuffix;
    Descriptor fd = lockedScratchFile(scratch_);
    fd_ = fd.get();
    fd.release();
    try {
        if (::ftruncate(fd_, 0) != 0) {
            failWithErrno(errno);
        }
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
        // Still under its lock: no other writer has the copy open.
        ::unlink(scratch_.c_str());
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
        // Still under the lock: no other writer can empty the copy between
        // its last check and the rename.
        if (::rename(scratch_.c_str(), name_.c_str()) != 0) {
            failWithErrno(errno);
        }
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

void keepBackup(std::string_view path, std::string_view backup) {
    const std::string name = fileBehind(path);
    file_calls::regularFile(Descriptor(file_calls::openOrFail(name, O_RDONLY | O_NONBLOCK)).get());
    file_calls::checkName(backup);
    // The file itself under a second name, put in place by a rename: the
    // backup is whole at every moment, and costs nothing however large.
    const std::string scratch = std::string(backup) + scratchSuffix;
    ::unlink(scratch.c_str());
    if (::link(name.c_str(), scratch.c_str()) != 0) {
        const int error = errno;
        if (error == EPERM || error == EXDEV || error == EMLINK || error == EOPNOTSUPP) {
            copyInto(name, backup);
            return;
        }
        file_calls::failOpening(error, scratch);
    }
    if (::rename(scratch.c_str(), std::string(backup).c_str()) != 0) {
        const int error = errno;
        ::unlink(scratch.c_str());
        failWithErrno(error);
    }
}

}  // namespace sky
