#pragma once
// A random source for the test run that yields the given numbers in turn, so that a test knows
// which tests are drawn.

#include <vector>

#include "app/test_run.h"

namespace klio::testing {

class SequenceRandom final : public app::RandomSource {
  public:
    explicit SequenceRandom(std::vector<int> values) : values_(std::move(values)) {}
    int next() override { return values_[i_++ % values_.size()]; }

  private:
    std::vector<int> values_;
    std::size_t i_ = 0;
};

}  // namespace klio::testing
