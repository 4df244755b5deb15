// `check`: the door's set-up as a checklist, each failure with what to do.
// Rights are those of the user running the check, so the sysop runs it as
// the user the door runs as. It changes nothing and opens no serial port:
// a caller on one would be hung up when it closed.
#pragma once

#include "admin/tool.hpp"

namespace sky::admin {

// Failed when any item failed; a warning alone does not fail it.
int checkSetUp(const Tool& tool);

}  // namespace sky::admin
