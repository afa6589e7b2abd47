#pragma once
// One open of "jurnal.txt" for the length of one operation, through the data layer's file seam.
// Reads past the end of a short file come back as zero bytes (a free slot, mark 0); writes land
// at their own offset only, so a short or damaged file never spills one student's data onto
// another's.

#include <cstddef>
#include <string>
#include <string_view>

#include "kb/env.h"

namespace klio::reg {

class JournalFile {
  public:
    enum class Mode { Read, ReadWrite };

    JournalFile(kb::Env& env, const kb::Directory& dir, const std::string& path, Mode mode);

    bool isOpen() const { return file_.valid(); }
    // errno of a failed open (ENOENT when the file is not there, EINVAL when it is no
    // regular file).
    int openError() const { return openError_; }

    // Fills `out` with `size` bytes from `offset`; false on a read error (a directory, an I/O
    // fault). Bytes beyond the end of the file read as zero.
    bool readAt(std::size_t offset, std::size_t size, std::string& out) const;
    // Writes exactly `bytes` at `offset`; a gap past the end of a short file fills with zeros.
    bool writeAt(std::size_t offset, std::string_view bytes) const;

    // Creates the file with `size` zero bytes when there is none; false when it could not be
    // made (a file made at the same moment by another program counts as made).
    static bool createZeroFilled(kb::Env& env, const kb::Directory& dir, const std::string& path,
                                 std::size_t size);

  private:
    kb::Env& env_;
    kb::File file_;
    int openError_ = 0;
};

}  // namespace klio::reg
