#include "admin/tool.hpp"

#include "session/system_log.hpp"

namespace sky::admin {

void Tool::complain(std::string_view message) const {
    err << "skyhol-admin: " << message << '\n';
}

std::string reasonOf(const ProgramError& error) {
    if (error.code == errors::fileNotFound && error.cause == 0) {
        return "No such file or directory";
    }
    return session::failureReason(error);
}

}  // namespace sky::admin
