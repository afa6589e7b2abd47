#pragma once
// Export: the texts of the chosen lesson, of every lesson of the chosen topic or of the chosen
// subject, written out as plain text files (CR LF, code page 866 or 1251) into an export
// directory — one file, or one file per lesson. Lessons without a text are left out.

#include <string>
#include <vector>

#include "app/knowledge_base.h"

namespace klio::app {

struct ExportOptions {
    bool oneFile = true;  // else one file per lesson (for a topic or a subject)
    bool oem = true;      // code page 866, else 1251
    // UTF-8; relative to the knowledge-base directory unless absolute; empty is that directory.
    std::string directory = "EXPORT";
};

struct ExportedFile {
    std::string name;   // "export.oem", "expans.12a", …
    std::string bytes;  // in the chosen code page
};

struct ExportReport {
    int filesWritten = 0;
    // The directory or the files (UTF-8 paths as the user wrote them) that could not be written.
    std::vector<std::string> failed;
};

// The file of one lesson of a per-lesson export: "expoem."/"expans." and the lesson's code
// without its test nibble in lower-case hexadecimal.
std::string perLessonFileName(CatalogueCode lesson, bool oem);

// What an export of the choice writes; nothing without a chosen subject. The knowledge base's
// own files are read, the current directory is not changed.
std::vector<ExportedFile> planExport(KnowledgeBase& kb, CatalogueCode chosen, bool oneFile,
                                     bool oem);

// Plans and writes. Each file replaces an earlier one of its name whole or not at all.
ExportReport exportLessons(KnowledgeBase& kb, CatalogueCode chosen, const ExportOptions& options);

// The report as the user reads it: how many files went where, and what failed.
std::string describeExport(const ExportReport& report, const ExportOptions& options);

}  // namespace klio::app
