// The information on SKY HOLLOW: the OLE MAN at the carved oak, who may be
// attacked, questioned or left alone.
#pragma once

namespace sky {
struct Session;
}

namespace sky::game {

void showInfo(Session& s);

}  // namespace sky::game
