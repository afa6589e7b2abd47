/*
 * Prints the marks table of the knowledge base. Under a reading hold it reads the catalogue and
 * the register whole, builds the table, and writes it as text or CSV, optionally cut down to one
 * group.
 */
#include <algorithm>

#include "app/marks_table.h"
#include "common/codepage.h"
#include "kb/catalogue.h"
#include "kb/env.h"
#include "kb/file_names.h"
#include "kliokb/commands.h"
#include "kliokb/exit_status.h"
#include "kliokb/knowledge_dir.h"
#include "register/register.h"

namespace klio::kliokb {

using app::buildMarksTable;
using app::MarksGroup;
using app::MarksTable;

int runMarks(Io& io, const KnowledgeDir& kd, const std::string& group, bool csv) {
    const auto hold = ReadingHold::take(io, kd);
    if (!hold) return kUnusable;
    const auto catalogue = kb::readFile(kd.env, kd.dir, kb::kCatalogueFile, Catalogue::kFileSize);
    if (!catalogue.read()) {
        io.err << "kliokb: не могу прочитать файл predmets.txt\n";
        return kUnusable;
    }
    const auto journal = kb::readFile(kd.env, kd.dir, kb::kRegisterFile, Register::kFileSize);
    if (!journal.read()) {
        io.err << (journal.status == kb::ReadResult::Status::Missing
                       ? "kliokb: здесь нет журнала: нет файла jurnal.txt\n"
                       : "kliokb: не могу прочитать файл jurnal.txt\n");
        return kUnusable;
    }
    // A short register is still shown, as the warning says, with its missing part counted as
    // empty; only a missing or unreadable file stops the command.
    if (journal.bytes.size() < Register::kFileSize)
        io.err << "kliokb: jurnal.txt короче, чем должен быть: недостающее считается пустым\n";

    MarksTable table =
        buildMarksTable(CatalogueImage(catalogue.bytes), RegisterImage(journal.bytes));
    if (!group.empty()) {
        // Group names in the table are in code page 866, so the name from the command line is
        // converted before the match. A group that matches nothing is a failure, not an empty
        // table.
        const std::string wanted = cp::utf8ToCp866(group);
        std::erase_if(table.groups, [&](const MarksGroup& g) { return g.name != wanted; });
        if (table.groups.empty()) {
            io.err << "kliokb: в журнале нет группы «" << group << "»\n";
            return kFailure;
        }
    }
    io.out << (csv ? app::marksCsv(table) : app::marksText(table));
    return kSuccess;
}

}  // namespace klio::kliokb
