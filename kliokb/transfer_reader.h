#pragma once
// Reads a transfer file (UTF-8, "\n" or "\r\n" line ends) into the tree it describes, with
// every fault found on its line: what the grammar does not know, names and lines the
// knowledge base cannot hold, equal names under one parent, a field given twice.

#include <string_view>
#include <vector>

#include "kliokb/transfer_model.h"

namespace klio::kliokb::transfer {

struct ParsedTransfer {
    TransferBase base;
    std::vector<TransferError> errors;  // in line order; the tree is only of use without any
};

ParsedTransfer readTransfer(std::string_view text);

}  // namespace klio::kliokb::transfer
