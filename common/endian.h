#pragma once
// Little-endian numbers in byte buffers: every number in the data files is little-endian.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace klio::le {

inline std::uint16_t read16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t read32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void write16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void write32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// Appending to a growing byte string (used when building records and index files).
inline void append16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
inline void append32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void appendFloat(std::string& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    append32(out, bits);
}
inline float readFloat(const unsigned char* p) {
    const std::uint32_t bits = read32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A bounds-checked reader over a byte buffer: a read past the end fails and sticks failed,
// so a parser can read a whole record and check once.
class Reader {
  public:
    Reader(const void* data, std::size_t size)
        : data_(static_cast<const unsigned char*>(data)), size_(size) {}
    explicit Reader(const std::string& bytes) : Reader(bytes.data(), bytes.size()) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return ok_ ? size_ - pos_ : 0; }

    std::uint8_t u8() {
        if (!need(1)) return 0;
        return data_[pos_++];
    }
    std::uint16_t u16() {
        if (!need(2)) return 0;
        const auto v = read16(data_ + pos_);
        pos_ += 2;
        return v;
    }
    std::uint32_t u32() {
        if (!need(4)) return 0;
        const auto v = read32(data_ + pos_);
        pos_ += 4;
        return v;
    }
    float f32() {
        if (!need(4)) return 0.0f;
        const auto v = readFloat(data_ + pos_);
        pos_ += 4;
        return v;
    }
    // The next n bytes in place, valid as long as the data read from is.
    std::string_view view(std::size_t n) {
        if (!need(n)) return {};
        std::string_view v(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return v;
    }
    std::string bytes(std::size_t n) {
        if (!need(n)) return {};
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }

  private:
    bool need(std::size_t n) {
        if (!ok_ || size_ - pos_ < n) ok_ = false;
        return ok_;
    }
    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace klio::le
