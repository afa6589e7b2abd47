#pragma once
// The code-page conversion an edition applies at the file boundary. Files always hold code
// page 866; the text-mode edition keeps those bytes in memory as they are, the desktop edition
// keeps code page 1251. Lengths never change: one byte is one character in both pages.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/codepage.h"

namespace klio {

class TextCodec {
  public:
    enum class Kind { Identity, Ansi };

    static TextCodec identity() { return TextCodec(Kind::Identity); }
    static TextCodec ansi() { return TextCodec(Kind::Ansi); }

    Kind kind() const { return kind_; }

    // In-memory text to file bytes (866), and back.
    std::string toFile(std::string_view memory) const {
        return kind_ == Kind::Identity ? std::string(memory) : cp::cp1251ToCp866(memory);
    }
    std::string fromFile(std::string_view file) const {
        return kind_ == Kind::Identity ? std::string(file) : cp::cp866ToCp1251(file);
    }
    void toFileInPlace(char* data, std::size_t size) const {
        if (kind_ == Kind::Ansi) cp::cp1251ToCp866InPlace(data, size);
    }
    void fromFileInPlace(char* data, std::size_t size) const {
        if (kind_ == Kind::Ansi) cp::cp866ToCp1251InPlace(data, size);
    }
    // UTF-8 (message texts, Qt strings) to and from the in-memory code page.
    std::string fromUtf8(std::string_view utf8) const {
        return kind_ == Kind::Identity ? cp::utf8ToCp866(utf8) : cp::utf8ToCp1251(utf8);
    }
    std::string toUtf8(std::string_view memory) const {
        return kind_ == Kind::Identity ? cp::cp866ToUtf8(memory) : cp::cp1251ToUtf8(memory);
    }

  private:
    explicit TextCodec(Kind kind) : kind_(kind) {}
    Kind kind_;
};

}  // namespace klio
