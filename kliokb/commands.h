#pragma once
// The five commands. Each works on the knowledge base of the current directory (kliokb has
// entered it), writes its result to io.out and its messages to io.err, and returns an exit
// status (exit_status.h).

#include <string>
#include <string_view>

#include "kliokb/io.h"

namespace klio::kliokb {

int runCheck(Io& io);
int runCompact(Io& io);
// `output`: an absolute path, or empty (or "-") for io.out.
int runExport(Io& io, const std::string& output);
// `text`: the whole file; `source` names it in messages.
int runImport(Io& io, std::string_view text, const std::string& source);
// `group`: empty for every group.
int runMarks(Io& io, const std::string& group, bool csv);

}  // namespace klio::kliokb
