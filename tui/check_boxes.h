#pragma once
// Check boxes: each item one bit of the value.

#include <cstdint>

#include "tui/cluster.h"

namespace klio::tui {

class TCheckBoxes : public TCluster {
  public:
    using TCluster::TCluster;

  protected:
    bool mark(int item) const override { return (value_ >> item) & 1; }
    void press(int item) override { value_ ^= static_cast<std::uint16_t>(1u << item); }
    const char* icon() const override { return " [ ] "; }
    std::uint8_t markChar() const override { return 'X'; }
};

}  // namespace klio::tui
