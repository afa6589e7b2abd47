/*
 * Counts each data-layer notice and writes it to standard error as one line.
 */
#include "kliokb/io.h"

namespace klio::kliokb {

void StreamNotices::report(const Notice& notice) {
    ++count_;
    err_ << "kliokb: " << notice.tmText << '\n';
}

}  // namespace klio::kliokb
