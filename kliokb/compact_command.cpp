#include "kliokb/commands.h"
#include "kliokb/exit_status.h"

namespace klio::kliokb {

int runCompact(Io& io) {
    io.err << "kliokb: compact: not built yet\n";
    return kFailure;
}

}  // namespace klio::kliokb
