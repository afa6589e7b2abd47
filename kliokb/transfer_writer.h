#pragma once
// The transfer file of a knowledge base: the same tree always gives the same bytes.

#include <functional>
#include <string>
#include <string_view>

#include "kliokb/transfer_model.h"

namespace klio::kliokb::transfer {

// The transfer form written node by node as a walk reaches them, handed to `sink` in pieces of
// about 64 KB: a whole base never has to be in memory, only the lesson being written.
class TransferStream {
  public:
    using Sink = std::function<void(std::string_view)>;
    explicit TransferStream(Sink sink);
    TransferStream(const TransferStream&) = delete;
    TransferStream& operator=(const TransferStream&) = delete;

    void subject(const std::string& name);
    void topic(const std::string& name);
    void lesson(const TransferLesson& lesson);  // with its text and tests
    // Hands over what is still buffered; call once at the end.
    void finish();

  private:
    void start();
    void line(std::string_view text);
    void labelled(std::string_view label, std::string_view stored);
    void text(std::string_view label, const TStringArray& lines);
    void test(const TransferTest& test);
    void spill();

    Sink sink_;
    std::string out_;
    bool any_ = false;
};

std::string writeTransfer(const TransferBase& base);

}  // namespace klio::kliokb::transfer
