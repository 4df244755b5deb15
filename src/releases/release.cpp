#include "releases/release.hpp"

namespace sky::releases {

const Release& release057() {
    static const Release release{.programVersion = "v 0.57 ", .buildDate = "01-19-96"};
    return release;
}

}  // namespace sky::releases
