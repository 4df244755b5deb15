// The system log as a test reads it back: every line the door told it, with
// its severity, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "terminal/devices.hpp"

namespace sky::testing {

class RecordingSystemLog : public terminal::SystemLog {
public:
    struct Entry {
        Severity severity;
        std::string line;
    };

    void report(Severity severity, std::string_view line) override {
        entries.push_back({severity, std::string(line)});
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> all;
        for (const Entry& entry : entries) {
            all.push_back(entry.line);
        }
        return all;
    }

    std::vector<Entry> entries;
};

}  // namespace sky::testing
