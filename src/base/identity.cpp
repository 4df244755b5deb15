#include "base/identity.hpp"

namespace sky {

std::string_view packageVersion() {
    return SKY_PACKAGE_VERSION;
}

}  // namespace sky
