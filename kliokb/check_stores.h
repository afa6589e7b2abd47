#pragma once
// The checks of the lesson store ("urok.spr", "urok.txt") and the test store ("test.spr",
// "test.txt") against each other and against the catalogue: every index entry, every record it
// points at, and the bytes a compaction would reclaim. Reads only.

#include "kb/catalogue.h"
#include "kb/env.h"
#include "kliokb/check_findings.h"

namespace klio::kliokb::check {

void checkLessonStore(const CatalogueImage& names, kb::Env& env, const kb::Directory& dir,
                      Findings& findings);
void checkTestStore(const CatalogueImage& names, kb::Env& env, const kb::Directory& dir,
                    Findings& findings);

}  // namespace klio::kliokb::check
