#include "platform/linux_node.hpp"

#include "platform/charset.hpp"

namespace sky::platform {

LinuxNode::LinuxNode()
    : events_(std::make_shared<NodeEvents>()),
      signals_(*events_),
      console_(events_, charsetFromEnvironment()),
      opener_(events_, console_),
      clock_(events_) {}

LinuxNode::~LinuxNode() {
    console_.finish();
}

std::string LinuxNode::commandTail(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        if (argv[i] == nullptr) {
            break;
        }
        if (i > 1) {
            tail += ' ';
        }
        tail += argv[i];
    }
    return tail;
}

}  // namespace sky::platform
