#include "kliokb/commands.h"
#include "kliokb/exit_status.h"

namespace klio::kliokb {

int runMarks(Io& io, const std::string&, bool) {
    io.err << "kliokb: marks: not built yet\n";
    return kFailure;
}

}  // namespace klio::kliokb
