// The caller's line over a pair of file descriptors: buffered sends, a read
// buffer, carrier loss from end of input, hang-up or a failed write. The
// stdio and serial lines add how their descriptors are opened and restored.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/node_events.hpp"
#include "terminal/devices.hpp"

namespace sky::platform {

// How long the line waits for a caller who reads nothing.
struct LinePatience {
    // A flush that moves no byte for this long drops the carrier, so a
    // caller who stops reading cannot hold the node past its limits; as
    // long as the idle limit of the pause and the MORE prompt.
    std::chrono::milliseconds stalledSend = std::chrono::minutes(2);
    // At close, the longest wait for the caller to take what the kernel
    // still holds for him.
    std::chrono::milliseconds drain = std::chrono::seconds(3);
    // A pseudo-terminal never says what its other side has not read yet;
    // its server may hang up the moment the door exits, so the line holds
    // on this long after its last write (ending early on a hang-up).
    std::chrono::milliseconds ptyHold = std::chrono::milliseconds(500);
};

class FdLine : public terminal::Line, private EventSource {
public:
    ~FdLine() override;
    FdLine(const FdLine&) = delete;
    FdLine& operator=(const FdLine&) = delete;

    void send(std::string_view bytes) override;
    // Blocks (in poll) while the descriptor is full; gives up, dropping the
    // carrier, once the node is shutting down or the caller has taken
    // nothing for the stalled-send patience. Unsent bytes are dropped by
    // close(), so flush first.
    void flush() override;
    bool carrier() override;
    bool dataWaiting() override;
    std::uint8_t readByte() override;
    void takeInNow() override;
    // Waits, within the drain patience, until the caller has what was sent,
    // then gives the descriptors back.
    void close() override;

    void setPatience(const LinePatience& patience) { patience_ = patience; }

protected:
    // -1 for either descriptor: a line that never had a caller.
    FdLine(int inFd, int outFd, std::shared_ptr<NodeEvents> events);

    // What the modem says, asked at most every check interval; true when the
    // device has no modem lines.
    virtual bool modemCarrier() { return true; }
    // Gives back what the subclass took; runs once, from close(), so every
    // subclass destructor must call close().
    virtual void release() {}

    void lose();
    int inFd() const { return inFd_; }
    int outFd() const { return outFd_; }

private:
    int waitFd() const override;
    void woken(short revents) override;

    void look();
    void take(short revents);
    std::size_t room() const;
    bool readSome();
    void drain();

    int inFd_;
    int outFd_;
    std::shared_ptr<NodeEvents> events_;
    KernelCheck check_;
    bool lost_ = false;
    bool closed_ = false;
    std::vector<std::uint8_t> in_;
    std::size_t inHead_ = 0;
    // Kept, not cleared for each read: the read after a wake is on the way
    // to the caller's answer.
    std::array<std::uint8_t, 4096> readBuffer_{};
    std::string out_;
    std::size_t outHead_ = 0;
    LinePatience patience_;
    std::int64_t lastWrite_ = 0;
    bool wrote_ = false;
    // The caller's bytes woke the door and nothing has been sent since.
    bool answerOwed_ = false;
};

}  // namespace sky::platform
