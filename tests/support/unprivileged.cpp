/*
 * Runs code in a forked child that has dropped root for nobody, and builds the setpriv prefix that
 * starts a program as nobody.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace test_support {

int run_as_nobody(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // The groups go first, then the gid, then the uid: once the uid is nobody, the process may
        // no longer change its groups or gid. A caller that is not root runs `body` unchanged.
        if (::getuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0))
            ::_exit(125);
        int code = 126;
        try {
            code = body();
        } catch (...) {
        }
        // _exit skips the stdio flush, so buffered output is written out here.
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    // A child that was killed by a signal, or a failed wait, gives -1.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> as_nobody_command() {
    const std::string id = std::to_string(kNobody);
    return {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
}

}  // namespace test_support
