#pragma once
// The progress report: one student's marks for the chosen lesson, topic, subject or the whole
// knowledge base, as the lines both editions show in place of their selection list.

#include <optional>
#include <string>
#include <vector>

#include "common/state.h"
#include "kb/catalogue.h"
#include "register/register.h"

namespace klio {

// The lines of the report for state.currentStudent and state.currentCode, in the edition's
// in-memory code page. nullopt when the report is refused; the refusal has then been reported
// through the register's notices and the caller keeps its list as it was.
std::optional<std::vector<std::string>> buildProgressReport(Register& journal, Catalogue& catalogue,
                                                            const ProgramState& state);

}  // namespace klio
