#pragma once
// The transfer file of a knowledge base: the same tree always gives the same bytes.

#include <cstring>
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
    void lesson(const WalkedLesson& lesson);
    // Hands over what is still buffered; call once at the end.
    void finish();

  private:
    void start();
    void line(std::string_view text);
    void labelled(std::string_view label, std::string_view stored);
    void storedLine(std::string_view stored);  // one line of a text, quoted
    template <typename Lines>
    void text(std::string_view label, const Lines& lines);
    template <typename Record>
    void record(const Record& record);
    // A lesson or a test as a file was read (Transfer…) or as the stores hold it (Walked…).
    template <typename Lesson>
    void anyLesson(const Lesson& lesson);
    template <typename Test>
    void test(const Test& test);
    void spill();

    // The piece being built, grown in bulk and written into in place: most of it is converted
    // text, whose room is made once per line.
    class Piece {
      public:
        void append(std::string_view bytes) {
            std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
            used_ += bytes.size();
        }
        void append(char c) {
            *room(1) = c;
            ++used_;
        }
        // At least `n` bytes of room at the end; bytes written there count once committed.
        char* room(std::size_t n) {
            if (used_ + n > bytes_.size()) [[unlikely]]
                grow(n);
            return bytes_.data() + used_;
        }
        void commit(const char* end) { used_ = static_cast<std::size_t>(end - bytes_.data()); }
        std::string_view bytes() const { return {bytes_.data(), used_}; }
        void clear() { used_ = 0; }

      private:
        void grow(std::size_t n);

        std::string bytes_;
        std::size_t used_ = 0;
    };

    Sink sink_;
    Piece out_;
    bool any_ = false;
};

std::string writeTransfer(const TransferBase& base);

}  // namespace klio::kliokb::transfer
