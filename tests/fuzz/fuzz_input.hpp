// What every fuzz target shares: its entry point, a reader that takes small
// choices from the front of the input and leaves the rest as bytes, and a
// check that fails loudly, so libFuzzer and the corpus replay both see a
// broken promise as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/endings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace sky::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // The next byte, 0 once the input is used up.
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A value in [low, high].
    int pick(int low, int high) { return low + byte() % (high - low + 1); }
    bool flag() { return (byte() & 1) != 0; }
    // Up to `longest` bytes (fewer when the input ends).
    std::string bytes(std::size_t longest) {
        const std::size_t count = longest < size_ - at_ ? longest : size_ - at_;
        std::string taken(reinterpret_cast<const char*>(data_ + at_), count);
        at_ += count;
        return taken;
    }
    std::string rest() { return bytes(size_ - at_); }
    bool empty() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

inline void require(bool holds, const char* promise) {
    if (!holds) {
        std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
        std::abort();
    }
}

// Runs one step of the door; any of its endings counts as done.
template <typename Step>
bool endsOrReturns(Step&& step) {
    try {
        step();
        return true;
    } catch (const ReturnRequested&) {
    } catch (const CarrierLost&) {
    } catch (const ProgramError&) {
    } catch (const ProgramEnded&) {
    }
    return false;
}

}  // namespace sky::fuzz
