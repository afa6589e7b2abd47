#pragma once
// Radio buttons: one item of the cluster chosen; its number is the value.

#include <cstdint>

#include "tui/cluster.h"

namespace klio::tui {

class TRadioButtons : public TCluster {
  public:
    using TCluster::TCluster;

  protected:
    bool mark(int item) const override { return value_ == item; }
    void press(int item) override { value_ = static_cast<std::uint16_t>(item); }
    void movedTo(int item) override { value_ = static_cast<std::uint16_t>(item); }
    const char* icon() const override { return " ( ) "; }
    std::uint8_t markChar() const override { return 0x07; }
};

}  // namespace klio::tui
