// Each file a visit opens, planted as a symbolic link to a file outside:
// a link of another user is refused as a file the door may not open, its
// target untouched and the system log told; a link of the directory's
// owner is followed, as a sysop's own link is, and its target written.
// Owning a link by another user takes root (lchown).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "doubles/child_process.hpp"
#include "doubles/node.hpp"
#include "doubles/text_helpers.hpp"

namespace sky::frame {
namespace {

using testing::joined;
using testing::Node;

constexpr uid_t anotherUser = 4242;

struct Planted {
    const char* name;
    bool written;  // a visit that plays to its farewell writes it
};

// INTRO1.ANS is there only when it is the file planted; missing, it has
// SKYHOL.ERR and SYSOP.LOG written.
constexpr Planted plantedFiles[] = {
    {"SKYHOL.DEF", false}, {"INFO.1", true},    {"SKYHOL.DAT", true},
    {"SKYHOL.LCK", false}, {"NODE1.LOG", true}, {"SKYHOL.ERR", true},
    {"SYSOP.LOG", true},   {"MAIL7.DAT", true}, {"INTRO1.ANS", false},
};

struct Seen {
    std::string contents;
    ino_t inode = 0;
    bool operator==(const Seen&) const = default;
};

Seen seen(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return {all.str(), info.st_ino};
}

bool toldOfTheLink(const std::vector<std::string>& lines, const std::string& name) {
    return std::any_of(lines.begin(), lines.end(), [&name](const std::string& line) {
        return line.find(" " + name + ": a symbolic link of another user, not followed") != std::string::npos;
    });
}

TEST(PlantedLinks, AnotherUsersLinkIsRefusedAndTheDirectoryOwnersFollowed) {
    if (::geteuid() != 0) {
        if (testing::inContinuousIntegration()) {
            FAIL() << "a link of another user can only be made by root (lchown)";
        }
        GTEST_SKIP() << "a link of another user can only be made by root (lchown)";
    }
    for (const Planted& file : plantedFiles) {
        for (const bool ownersLink : {false, true}) {
            SCOPED_TRACE(std::string(file.name) +
                         (ownersLink ? ", the directory owner's" : ", another user's"));
            Node node;
            node.writeStandardFiles();
            const std::string name = file.name;
            if (name == "INTRO1.ANS") {
                node.dir.write(name, "HELLO\r\n");
                node.visit.line.answer(" MORE ", "\r");
            }
            node.visit.line.answer("(I,J,V,S,R) ", "R");
            const std::string outside = node.dir.path() + "/outside";
            std::filesystem::create_directory(outside);
            const std::string target = outside + "/" + name;
            if (std::filesystem::exists(name)) {
                std::filesystem::rename(name, target);
            } else {
                std::ofstream(target, std::ios::binary) << (name == "SKYHOL.LCK" ? "" : "earlier\r\n");
            }
            ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
            ASSERT_EQ(::lchown(name.c_str(), anotherUser, anotherUser), 0);
            if (ownersLink) {
                ASSERT_EQ(::chown(node.dir.path().c_str(), anotherUser, anotherUser), 0);
            }
            const Seen before = seen(target);
            ASSERT_NE(before.inode, 0U);

            EXPECT_EQ(node.run(), 0);
            const std::vector<std::string> told = node.visit.systemLog.lines();
            EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(name)));
            if (ownersLink) {
                EXPECT_FALSE(toldOfTheLink(told, name));
                EXPECT_NE(node.dir.read("NODE1.LOG").find(" exited SKYHOLLOW IGM"), std::string::npos);
                EXPECT_EQ(seen(target) == before, !file.written);
            } else {
                EXPECT_TRUE(toldOfTheLink(told, name)) << joined(told);
                EXPECT_EQ(seen(target), before);
            }
        }
    }
}

}  // namespace
}  // namespace sky::frame
