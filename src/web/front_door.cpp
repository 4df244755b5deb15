#include "web/front_door.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace sky::web {

namespace {

// What the gateway was given for itself stays with it.
bool handedOn(const char* entry) {
    for (const char* own : {"LISTEN_PID=", "LISTEN_FDS=", "LISTEN_FDNAMES=", "SKYHOL_PEER="}) {
        if (std::strncmp(entry, own, std::strlen(own)) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

FrontDoorRun startFrontDoor(const std::string& program, const std::vector<std::string>& options,
                            const std::string& peerAddress, int peerPort) {
    FrontDoorRun run;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        run.error = errno;
        return run;
    }
    std::vector<std::string> words = {program};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::string peer = "SKYHOL_PEER=" + peerAddress + " " + std::to_string(peerPort);
    std::vector<char*> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (handedOn(*entry)) {
            env.push_back(*entry);
        }
    }
    env.push_back(peer.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&files, pair[1], 0);
    posix_spawn_file_actions_adddup2(&files, pair[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    // A session of its own: a signal meant for the gateway's group (a
    // terminal's ^C) is not the caller's hang-up. The signals the gateway
    // ignores are the front door's to handle.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(
        &attributes, static_cast<short>(POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    const int status = ::posix_spawn(&run.pid, program.c_str(), &files, &attributes, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    if (status != 0) {
        ::close(pair[0]);
        run.pid = -1;
        run.error = status;
        return run;
    }
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    run.line = pair[0];
    return run;
}

}  // namespace sky::web
