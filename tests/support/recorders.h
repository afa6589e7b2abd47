#pragma once
// Stand-ins for the editions' notices and list refresh that record what the data layer did.

#include <string>
#include <vector>

#include "common/notices.h"

namespace klio::testing {

class RecordingNotices final : public Notices {
  public:
    void report(const Notice& notice) override { seen.push_back(notice); }
    // The text-mode texts, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Notice& n : seen) out.push_back(n.tmText);
        return out;
    }
    std::vector<Notice> seen;
};

struct Refresh {
    Level level;
    int slot;
    std::string name;
    bool added;
    bool operator==(const Refresh&) const = default;
};

class RecordingRefresh final : public ListRefresh {
  public:
    void refreshLevel(Level level, int slot, const std::string& name, bool added) override {
        seen.push_back({level, slot, name, added});
    }
    std::vector<Refresh> seen;
};

}  // namespace klio::testing
