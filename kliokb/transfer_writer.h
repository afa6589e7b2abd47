#pragma once
// The transfer file of a knowledge base: the same tree always gives the same bytes.

#include <string>

#include "kliokb/transfer_model.h"

namespace klio::kliokb::transfer {

std::string writeTransfer(const TransferBase& base);

}  // namespace klio::kliokb::transfer
