#pragma once
// The catalogue as `kliokb check` sees it: the labels that name a node in a finding, and the
// checks of "predmets.txt" on its own (its size, names no window can reach).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/levels.h"
#include "kb/catalogue.h"
#include "kliokb/check_findings.h"

namespace klio::kliokb::check {

// File bytes (code page 866) as one printable UTF-8 line: control characters become '?'.
std::string printable(std::string_view bytes);

// "тест 0x2140 «Физика / Оптика / Линзы / 1»": the node of `level` (subject..test) with its
// code and the names along its path, "?" for an empty one (none at all: no names shown).
std::string nodeLabel(const CatalogueImage& names, Level level, CatalogueCode code);

// `fileSize`: nullopt when it could not be had.
void checkCatalogue(const CatalogueImage& names, std::optional<std::uint64_t> fileSize,
                    Findings& findings);

}  // namespace klio::kliokb::check
