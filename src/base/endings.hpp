// The ways a visit ends, thrown from wherever the cause is found, in any
// layer, and caught by the door's top level, which runs the matching ending
// once. Nothing deep inside the program calls exit().
#pragma once

#include <cstdint>
#include <string>

namespace sky {

// The orderly exit was asked for: menu choice R, F10, or a limit ran out.
struct ReturnRequested {};

// The caller is gone, or the node is being shut down.
struct CarrierLost {};

// The old runtime's error codes, the numbers the error trap shows and logs.
namespace errors {
inline constexpr int outOfMemory = 7;
inline constexpr int internalError = 51;
inline constexpr int fileNotFound = 53;
inline constexpr int deviceIoError = 57;
inline constexpr int diskFull = 61;
inline constexpr int inputPastEnd = 62;
inline constexpr int badRecordNumber = 63;
inline constexpr int badFileName = 64;
inline constexpr int permissionDenied = 70;
inline constexpr int pathFileAccessError = 75;
inline constexpr int pathNotFound = 76;
}  // namespace errors

// A failure that nothing handled where it happened, by its code (errors::).
// `cause` is the errno
// behind a failed system call, 0 when there is none: the error code alone
// cannot tell a missing directory from a full disk in the system log.
// `refusedLink` names the symbolic link the door would not follow, when
// that was the failure.
struct ProgramError {
    int code = 0;
    int cause = 0;
    std::string refusedLink;
};

// The program is done; nothing more runs.
struct ProgramEnded {};

// Which ending is running; once one runs, no second one starts.
enum class Ending : std::uint8_t { None, Orderly, CarrierLoss, ErrorTrap };

}  // namespace sky
