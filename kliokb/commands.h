#pragma once
// The five commands. Each works on the knowledge base in `kd`, writes its result to io.out and
// its messages to io.err, and returns an exit status (exit_status.h).

#include <string>
#include <string_view>

#include "kliokb/io.h"
#include "kliokb/knowledge_dir.h"

namespace klio::kliokb {

int runCheck(Io& io, const KnowledgeDir& kd);
int runCompact(Io& io, const KnowledgeDir& kd);
// `output`: a path relative to the current directory, or empty (or "-") for io.out.
int runExport(Io& io, const KnowledgeDir& kd, const std::string& output);
// `text`: the whole file; `source` names it in messages.
int runImport(Io& io, const KnowledgeDir& kd, std::string_view text, const std::string& source);
// `group`: empty for every group.
int runMarks(Io& io, const KnowledgeDir& kd, const std::string& group, bool csv);

}  // namespace klio::kliokb
