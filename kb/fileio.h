#pragma once
// Small POSIX file helpers of the data layer. Every data file is opened by name when an
// operation needs it and closed before the operation returns; these helpers keep that short
// and make every failure visible to the caller.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace klio::kb {

// Owns one file descriptor.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    // Closes now and tells whether the close succeeded (a failed close can lose written data).
    bool close();

  private:
    int fd_ = -1;
};

// A whole file mapped read-only. An empty file maps to an empty view.
class MappedFile {
  public:
    static std::optional<MappedFile> open(const std::string& path);
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    MappedFile(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    void unmap();
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

std::optional<std::string> readWholeFile(const std::string& path);
bool fileExists(const std::string& path);

// Full writes: loop over short writes; false on any error.
bool writeAll(int fd, const void* data, std::size_t size);
bool writeAllAt(int fd, std::uint64_t offset, const void* data, std::size_t size);

// Creates or truncates the file and writes the bytes; false when any step fails.
bool replaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace klio::kb
