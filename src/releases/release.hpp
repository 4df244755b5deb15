// The three releases of the door, each a constant of the forms it plays.
#pragma once

#include "session/release_profile.hpp"

namespace sky::releases {

const Release& release057();
const Release& release054();
const Release& release053();

}  // namespace sky::releases
