#pragma once
// What kliokb tells a script through its exit status.

namespace klio::kliokb {

enum ExitStatus : int {
    kSuccess = 0,
    // The command did not do its work, or (check) the knowledge base is damaged.
    kFailure = 1,
    // A wrong command line, or a knowledge base that cannot be read at all.
    kUnusable = 2,
};

}  // namespace klio::kliokb
