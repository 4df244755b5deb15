// The bytes held for one direction of one caller, never more than its
// capacity: when it is full the gateway stops reading from the other side,
// and the writer there waits as on a slow line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace sky::web {

class ByteQueue {
public:
    explicit ByteQueue(std::size_t capacity) : capacity_(capacity) {}

    std::size_t room() const { return capacity_ - size(); }
    std::size_t size() const { return bytes_.size() - start_; }
    bool empty() const { return size() == 0; }

    // Takes as much of `bytes` as there is room for; how much it took.
    std::size_t push(std::string_view bytes) {
        const std::size_t taken = std::min(bytes.size(), room());
        if (start_ > 0 && start_ + size() + taken > capacity_) {
            bytes_.erase(0, start_);
            start_ = 0;
        }
        bytes_.append(bytes.substr(0, taken));
        return taken;
    }
    std::string_view front(std::size_t most) const { return std::string_view(bytes_).substr(start_, most); }
    void pop(std::size_t count) {
        start_ += std::min(count, size());
        if (start_ == bytes_.size()) {
            bytes_.clear();
            start_ = 0;
        }
    }

private:
    std::size_t capacity_;
    std::string bytes_;
    std::size_t start_ = 0;
};

}  // namespace sky::web
