#include "kliokb/commands.h"
#include "kliokb/exit_status.h"

namespace klio::kliokb {

int runImport(Io& io, std::string_view, const std::string&) {
    io.err << "kliokb: import: not built yet\n";
    return kFailure;
}

}  // namespace klio::kliokb
