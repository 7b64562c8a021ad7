#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace test_support {

// Root may write any file, so what a user who may not is told can only be seen by running as
// another user: "nobody", with no supplementary groups (root's would let it through).
constexpr uid_t kNobody = 65534;

// Runs `body` in a child process that has given up root for nobody and returns what `body`
// returned: 125 when the child could not drop root, 126 when `body` threw, -1 when the child
// did not end normally.
int run_as_nobody(const std::function<int()>& body);

// The words that start a program as nobody, to put before its own.
std::vector<std::string> as_nobody_command();

}  // namespace test_support
