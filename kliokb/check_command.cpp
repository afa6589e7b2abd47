#include "kliokb/commands.h"
#include "kliokb/exit_status.h"

namespace klio::kliokb {

int runCheck(Io& io) {
    io.err << "kliokb: check: not built yet\n";
    return kFailure;
}

}  // namespace klio::kliokb
