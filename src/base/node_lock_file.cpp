#include "base/node_lock_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "base/endings.hpp"
#include "base/file_calls.hpp"
#include "base/files.hpp"

namespace sky {

namespace {

// A byte for every 16-bit node number; negative ones above the positive.
constexpr off_t byteCount = 65536;

// The front doors' claims, one a node, past the nodes' bytes.
constexpr off_t claimsStart = byteCount;

off_t byteOf(std::int16_t node) {
    return static_cast<off_t>(static_cast<std::uint16_t>(node));
}

std::int16_t nodeAt(off_t byte) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(byte));
}

bool tryLock(int fd, short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
            return true;
        }
        if (errno == EAGAIN || errno == EACCES) {
            return false;
        }
        if (errno != EINTR) {
            failWithErrno(errno);
        }
    }
}

}  // namespace

VisitLockFile::VisitLockFile(std::string_view path, Use use) : fd_(-1) {
    file_calls::checkName(path);
    const std::string name = resolveName(path);
    const int access = use == Use::Node ? O_RDONLY : O_RDWR;
    file_calls::Descriptor fd(file_calls::openOrFail(name, access | O_CREAT | O_NONBLOCK));
    file_calls::regularFile(fd.get());
    fd_ = fd.get();
    fd.release();
}

VisitLockFile::~VisitLockFile() {
    ::close(fd_);
}

bool VisitLockFile::tryHoldNode(std::int16_t node) {
    return tryLock(fd_, F_RDLCK, byteOf(node), 1);
}

bool VisitLockFile::tryHoldAll() {
    return tryLock(fd_, F_WRLCK, 0, byteCount);
}

bool VisitLockFile::tryClaimNode(std::int16_t node) {
    return tryLock(fd_, F_WRLCK, claimsStart + byteOf(node), 1);
}

bool VisitLockFile::nodeHeld(std::int16_t node) const {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byteOf(node);
    probe.l_len = 1;
    if (::fcntl(fd_, F_OFD_GETLK, &probe) != 0) {
        failWithErrno(errno);
    }
    // The tool's hold on every byte is no node's.
    return probe.l_type != F_UNLCK && probe.l_len == 1;
}

VisitLockFile::Holders VisitLockFile::holders() const {
    // The kernel names one lock in the way of a range at a time, not
    // always the first: the ranges either side of it are asked in turn.
    Holders holders;
    std::vector<std::pair<off_t, off_t>> ranges{{0, byteCount}};
    while (!ranges.empty()) {
        const auto [start, end] = ranges.back();
        ranges.pop_back();
        if (start >= end) {
            continue;
        }
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = start;
        probe.l_len = end - start;
        if (::fcntl(fd_, F_OFD_GETLK, &probe) != 0) {
            failWithErrno(errno);
        }
        if (probe.l_type == F_UNLCK) {
            continue;
        }
        const off_t first = std::max(probe.l_start, start);
        const off_t last = probe.l_len == 0 ? end : std::min(probe.l_start + probe.l_len, end);
        // A node holds one byte; more is the tool.
        if (last - first == 1) {
            holders.nodes.push_back(nodeAt(first));
        } else {
            holders.tool = true;
        }
        ranges.emplace_back(start, first);
        ranges.emplace_back(last, end);
    }
    std::sort(holders.nodes.begin(), holders.nodes.end());
    return holders;
}

}  // namespace sky
