// Runs a program as a container without CAP_SYS_ADMIN would: unshare(2) and
// the calls that mount fail with EPERM, for it and all it starts. The tests
// that need private mounts run under it to show that they then skip and say
// why.
//   without_namespaces <program> [argument...]
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t nativeArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t nativeArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t nativeArchitecture = 0;  // refused below
#endif

constexpr long refusedCalls[] = {
    SYS_unshare,       SYS_mount,
#ifdef SYS_fsopen
    SYS_fsopen,        SYS_fsmount, SYS_fsconfig, SYS_open_tree, SYS_move_mount,
#endif
#ifdef SYS_mount_setattr
    SYS_mount_setattr,
#endif
};

sock_filter statement(unsigned code, std::uint32_t value) {
    return {static_cast<std::uint16_t>(code), 0, 0, value};
}

// Skips `whenEqual` instructions when the value loaded is `value`, else
// `otherwise`.
sock_filter skipIf(std::uint32_t value, std::uint8_t whenEqual, std::uint8_t otherwise) {
    return {static_cast<std::uint16_t>(BPF_JMP | BPF_JEQ | BPF_K), whenEqual, otherwise, value};
}

bool refuseNamespaces() {
    std::vector<sock_filter> filter{
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        skipIf(nativeArchitecture, 1, 0),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),  // another ABI's calls
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const long call : refusedCalls) {
        filter.push_back(skipIf(static_cast<std::uint32_t>(call), 0, 1));
        filter.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
    }
    filter.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return nativeArchitecture != 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: without_namespaces <program> [argument...]\n", stderr);
        return 2;
    }
    if (!refuseNamespaces()) {
        std::perror("without_namespaces: no seccomp filter here");
        return 125;
    }
    ::execv(argv[1], argv + 1);
    std::perror("without_namespaces: exec");
    return 127;
}
