// What the system log is told when the door's own logs cannot hold a
// failure: each case a whole visit in a child (root dropped, so permission
// bits count), and the lines the recording double took.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "doubles/child_process.hpp"
#include "doubles/node.hpp"
#include "doubles/text_helpers.hpp"

namespace sky::session {
namespace {

using testing::joined;
using testing::Node;

struct Case {
    const char* name;
    std::function<void(Node&)> arrange;
    std::vector<std::string> lines;
};

void readOnly(const char* name) {
    std::filesystem::permissions(name, std::filesystem::perms::owner_read);
}

TEST(SystemLog, EachFailureTheLogsCannotHoldIsToldOnceWithTheNodeTheFileAndTheReason) {
    const std::vector<Case> cases{
        {"a game directory that does not exist, its name made harmless",
         [](Node& node) {
             testing::Configuration def;
             def.lines[1] = "mis\x1bsing\xE1/";
             node.writeStandardFiles(def);
         },
         {"node 1: cannot open mis^[singM-a/SKYHOL.DAT: No such file or directory",
          "node 1: cannot append to mis^[singM-a/NODE1.LOG: No such file or directory",
          "node 1: ended on error 76 (No such file or directory); the node log could not record it"}},
        {"a node log the door may not append to",
         [](Node& node) {
             node.writeStandardFiles();
             node.dir.write("NODE1.LOG", "");
             readOnly("NODE1.LOG");
         },
         {"node 1: cannot append to NODE1.LOG: Permission denied",
          "node 1: ended on error 70 (Permission denied); the node log could not record it"}},
        {"a full disk, as a file size limit",
         [](Node& node) {
             node.writeStandardFiles();
             node.dir.write("NODE1.LOG", std::string(4096, '-'));
             const rlimit limit{4096, 4096};
             ::signal(SIGXFSZ, SIG_IGN);
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         {"node 1: cannot append to NODE1.LOG: File too large",
          "node 1: ended on error 61 (File too large); the node log could not record it"}},
        {"a missing drop file the error log cannot record",
         [](Node& node) {
             node.writeStandardFiles();
             std::filesystem::remove("INFO.1");
             node.dir.write("SKYHOL.ERR", "");
             readOnly("SKYHOL.ERR");
         },
         {"node 1: cannot append to SKYHOL.ERR: Permission denied",
          "node 1: INFO.1 not found; the error log could not record it"}},
        {"a lock file that is no file: the visit goes on",
         [](Node& node) {
             node.writeStandardFiles();
             std::filesystem::create_directory("SKYHOL.LCK");
         },
         {"node 1: cannot lock SKYHOL.LCK: Is a directory; the visit goes on, unseen by skyhol-admin",
          "node 1 exited"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = testing::inChild([&c] {
            testing::becomeOrdinaryUser();
            Node node;
            c.arrange(node);
            node.run();
            std::vector<std::string> lines = node.visit.systemLog.lines();
            if (node.dir.read("NODE1.LOG").find(" exited SKYHOLLOW IGM") != std::string::npos) {
                lines.emplace_back("node 1 exited");
            }
            return joined(lines);
        });
        SKY_REQUIRE_CHILD_RAN(outcome);
        EXPECT_EQ(outcome.report, joined(c.lines));
    }
}

}  // namespace
}  // namespace sky::session
