// Includes that climb out of the session's layer, which the include roots
// alone would let through.
#pragma once

#include "../frame/configuration.hpp"
#include "session/session.hpp"
#include "terminal/../frame/door.hpp"
