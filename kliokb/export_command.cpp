#include "kliokb/commands.h"
#include "kliokb/exit_status.h"

namespace klio::kliokb {

int runExport(Io& io, const std::string&) {
    io.err << "kliokb: export: not built yet\n";
    return kFailure;
}

}  // namespace klio::kliokb
