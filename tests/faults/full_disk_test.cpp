// The node's disk runs full during a visit: nothing torn, the error trap
// says so, and the next visit after room is made plays as ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "doubles/child_process.hpp"
#include "end_to_end/private_mounts.hpp"
#include "faults/fault_kit.hpp"
#include "players/player_record.hpp"

namespace sky::testing::faults {
namespace {

constexpr int cases = 12;
constexpr int casesAtOnce = 3;
constexpr std::size_t page = 4096;

// A small tmpfs at `where`, private to this process and its children and
// gone with them; empty when it is there, else why not.
std::string mountSmallDisk(const std::string& where) {
    if (std::string refused = enterPrivateMounts(); !refused.empty()) {
        return refused;
    }
    if (::mount("none", where.c_str(), "tmpfs", 0, "size=256k") != 0) {
        return std::string("mounting the small tmpfs: ") + std::strerror(errno);
    }
    return {};
}

// Fills the disk, then gives back `pages` pages of it.
void fillLeaving(const std::string& filler, std::size_t pages) {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string chunk(page, 'f');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, chunk.data(), chunk.size())) > 0;) {
        size += n;
    }
    (void)!::ftruncate(fd, std::max<off_t>(0, size - static_cast<off_t>(pages * page)));
    ::close(fd);
}

struct Case {
    std::size_t freePages;
    std::size_t logPadding;  // empty lines added to the node log
    int mailPadding;         // whole blocks added to the mail file
    VisitKind kind;
};

// `body` on a node of its own on a small disk, in a child: what it found.
template <typename Body>
auto onSmallDisk(Body body) {
    ScratchDirectory outside;
    std::filesystem::create_directory(outside.at("disk"));
    return inChild([&]() -> std::string {
        ::alarm(120);
        if (const std::string refused = mountSmallDisk(outside.at("disk")); !refused.empty()) {
            unsupportedInChild(refused);
        }
        return body(Folder(outside.at("disk")));
    });
}

// One case on a disk of its own, in a child: what it found, "trapped" or
// "orderly" when all was well.
std::string runCase(const Program& program, const Whole& whole, const Case& c) {
    const auto outcome = onSmallDisk([&](const Folder& node) -> std::string {
        const Caller caller = callerNumber(3);
        const NodeFiles files{{caller}, {{1, dropFileFor(caller)}}};
        prepareNode(node, 1, caller);
        if (runVisit(program, node.path(), 1, VisitKind::Info).status != 0) {
            return "the first visit failed";
        }
        const std::string mail = "MAIL" + caller.account + ".DAT";
        const std::vector<std::string> first = mailBlocks(node.read(mail));
        if (first.empty()) {
            return "the first visit sent no mail";
        }
        const std::string& block = first.front();
        for (int i = 0; i < c.mailPadding; ++i) {
            node.append(mail, block);
        }
        std::string lines;
        for (std::size_t i = 0; i < c.logPadding; ++i) {
            lines += "\r\n";
        }
        node.append("NODE1.LOG", lines);
        node.write("INFO.1", dropFileFor(caller));
        const std::string logBefore = node.read("NODE1.LOG");
        const std::size_t blocksBefore = mailBlocks(node.read(mail)).size();

        fillLeaving(node.at("FILLER"), c.freePages);
        const Ending full = runVisit(program, node.path(), 1, c.kind);
        std::filesystem::remove(node.at("FILLER"));
        if (full.status != 0) {
            return "the door ended with " + std::to_string(full.status) + " on a full disk";
        }
        const std::string log = node.read("NODE1.LOG");
        const bool logged = log.find(" ERROR 61 ", logBefore.size()) != std::string::npos;
        const bool told = full.output.find("Please notify SYSOP: Pgm failure in ") != std::string::npos &&
                          full.output.find("Error  61 in line ") != std::string::npos;
        if (!full.farewell() && !logged && !told) {
            return "the failure went unreported:\n" +
                   full.output.substr(full.output.size() - std::min<std::size_t>(400, full.output.size()));
        }
        if (const std::string fault = faultsIn(node, whole, files); !fault.empty()) {
            return "on the full disk: " + fault;
        }
        const std::size_t blocksFull = mailBlocks(node.read(mail)).size();
        if (blocksFull != blocksBefore + (full.farewell() ? 1 : 0) && blocksFull != blocksBefore) {
            return "the mail gained " + std::to_string(blocksFull - blocksBefore) + " blocks";
        }

        node.write("INFO.1", dropFileFor(caller));
        const Ending next = runVisit(program, node.path(), 1, VisitKind::Journey);
        if (next.status != 0 || !next.farewell()) {
            return "the visit after room was made failed";
        }
        if (const std::string fault = faultsIn(node, whole, files); !fault.empty()) {
            return "after room was made: " + fault;
        }
        if (mailBlocks(node.read(mail)).size() != blocksFull + 1) {
            return "the visit after room was made sent no mail";
        }
        return full.farewell() ? "orderly" : "trapped";
    });
    if (!outcome.ran) {
        return "unsupported: " + outcome.report;
    }
    return outcome.report;
}

TEST(FullDisk, NothingTornTheTrapReportsItAndTheNextVisitWorks) {
    SKY_NEEDS_PRIVATE_MOUNTS();
    const std::uint32_t seed = testSeed();
    const Whole whole = learnWholeFiles();
    std::mt19937 random(seed);
    std::vector<Case> drawn;
    for (int i = 0; i < cases; ++i) {
        drawn.push_back({std::uniform_int_distribution<std::size_t>(0, 1)(random),
                         std::uniform_int_distribution<std::size_t>(0, 3000)(random),
                         std::uniform_int_distribution<int>(0, 12)(random),
                         i % 2 == 0 ? VisitKind::Info : VisitKind::Journey});
    }
    std::vector<std::string> found(drawn.size());
    std::vector<std::thread> running;
    for (int lane = 0; lane < casesAtOnce; ++lane) {
        running.emplace_back([&, lane] {
            for (std::size_t i = static_cast<std::size_t>(lane); i < drawn.size(); i += casesAtOnce) {
                const Program& program = programs()[i % programs().size()];
                found[i] = runCase(program, whole, drawn[i]);
            }
        });
    }
    for (std::thread& thread : running) {
        thread.join();
    }
    int trapped = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i].starts_with("unsupported: ")) {
            if (inContinuousIntegration()) {
                FAIL() << found[i];
            }
            GTEST_SKIP() << found[i];
        }
        EXPECT_TRUE(found[i] == "trapped" || found[i] == "orderly")
            << "case " << i << " (" << drawn[i].freePages << " pages free): " << found[i] << seedNote(seed);
        trapped += found[i] == "trapped" ? 1 : 0;
    }
    EXPECT_GT(trapped, 0) << "no case ran out of room" << seedNote(seed);
}

// A new caller on a disk with no page left: his record due to straddle the
// last page of SKYHOL.DAT (47 records end 7 bytes short of one), or fitting
// in it while the node log's entry lines need a page of their own. Either
// way the trap ends the visit and keeps nothing of the record, and the next
// visit, with room made, adds it whole.
TEST(FullDisk, ANewCallersRecordIsAddedWholeOrNotAtAll) {
    SKY_NEEDS_PRIVATE_MOUNTS();
    const Whole whole = learnWholeFiles();
    const struct {
        const char* failing;
        int known;
    } newcomers[] = {{"the record", 47}, {"the entry lines", 1}};
    for (const auto& c : newcomers) {
        SCOPED_TRACE(c.failing);
        const auto outcome = onSmallDisk([&](const Folder& node) -> std::string {
            std::vector<Caller> callers;
            for (int i = 0; i < c.known; ++i) {
                callers.push_back(callerNumber(10 + i));
            }
            const Caller newcomer = callerNumber(3);
            node.write("SKYHOL.DAT", playerRecords(callers));
            prepareNode(node, 1, newcomer);
            fillLeaving(node.at("FILLER"), 0);
            const Ending full = runVisit(programs().front(), node.path(), 1, VisitKind::Info);
            const std::size_t kept = node.read("SKYHOL.DAT").size();
            std::filesystem::remove(node.at("FILLER"));
            // The trap ends it before the first screen: he sees no menu.
            if (full.status != 0 || full.farewell()) {
                return "the visit on the full disk was not ended by the trap";
            }
            if (kept != static_cast<std::size_t>(c.known) * players::recordSize) {
                return "SKYHOL.DAT held " + std::to_string(kept) + " bytes after the full disk";
            }
            node.write("INFO.1", dropFileFor(newcomer));
            if (!runVisit(programs().front(), node.path(), 1, VisitKind::Info).farewell()) {
                return "the visit after room was made failed";
            }
            callers.push_back(newcomer);
            if (const std::string fault = faultsIn(node, whole, {callers, {{1, dropFileFor(newcomer)}}});
                !fault.empty()) {
                return "after room was made: " + fault;
            }
            return std::to_string(node.read("SKYHOL.DAT").size() / players::recordSize) + " records";
        });
        SKY_REQUIRE_CHILD_RAN(outcome);
        EXPECT_EQ(outcome.report, std::to_string(c.known + 1) + " records");
    }
}
}  // namespace
}  // namespace sky::testing::faults
