#pragma once
// Choosing the knowledge base: the rows of the choice for a directory (the current knowledge base,
// its parent, its subdirectories) and moving the knowledge base to a chosen directory, with the
// data files made there when missing. Rows keep the directory's name as it is on disk, so a name is
// used as it is whatever the edition can show of it.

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
std::vector<BaseRow> baseRows(const kb::Directory& dir);

enum class BaseChange { Unchanged, Changed, CannotEnter, CannotCreate };

// Moves the knowledge base to the row's directory (a name relative to the knowledge base's own)
// and creates its missing "predmets.txt" and "jurnal.txt" through the knowledge base's own
// constructors. A directory that cannot be entered, or in which the two files cannot be made, is
// reported and the knowledge base stays where it was.
BaseChange chooseBase(KnowledgeBase& kb, const BaseRow& row);

}  // namespace klio::app
