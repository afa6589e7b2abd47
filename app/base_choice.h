#pragma once
// Choosing the knowledge base: the rows of the choice for a directory (the current knowledge base,
// its parent, its subdirectories) and making a chosen directory the current one, with the data
// files made there when missing. Rows keep the directory's name as it is on disk, so a name is
// used as it is whatever the edition can show of it.

#include <filesystem>
#include <string>
#include <vector>

#include "app/knowledge_base.h"

namespace klio::app {

struct BaseRow {
    std::string text;  // UTF-8, as the list shows it
    std::string name;  // the directory's name on disk; empty for the current knowledge base
};

// Row 0 "Текущая база знаний", "[..]" when `dir` has a parent, then "[name]" for every
// subdirectory that is not hidden and is not the export's default directory, in name order.
std::vector<BaseRow> baseRows(const std::filesystem::path& dir = ".");

enum class BaseChange { Unchanged, Changed, CannotEnter, CannotCreate };

// Makes the row's directory the current one and creates its missing "predmets.txt" and
// "jurnal.txt" through the knowledge base's own constructors. A directory that cannot be entered,
// or in which the two files cannot be made, is reported and the knowledge base stays where it was.
BaseChange chooseBase(KnowledgeBase& kb, const BaseRow& row);

}  // namespace klio::app
