#include "register/journal_file.h"

#include <cerrno>

namespace klio::reg {

JournalFile::JournalFile(kb::Env& env, const kb::Directory& dir, const std::string& path, Mode mode)
    : env_(env),
      file_(env, env.openExisting(
                     dir, path,
                     mode == Mode::Read ? kb::Env::Access::Read : kb::Env::Access::ReadWrite)) {
    if (!file_.valid()) openError_ = errno;
}

bool JournalFile::readAt(std::size_t offset, std::size_t size, std::string& out) const {
    out.assign(size, '\0');
    if (!file_.valid()) return false;
    // A short count is the end of a short file: the rest stays zero.
    return env_.readAt(file_.get(), offset, out.data(), size) >= 0;
}

bool JournalFile::writeAt(std::size_t offset, std::string_view bytes) const {
    return file_.valid() && env_.writeAt(file_.get(), offset, bytes.data(), bytes.size());
}

bool JournalFile::createZeroFilled(kb::Env& env, const kb::Directory& dir, const std::string& path,
                                   std::size_t size) {
    // Whole or not at all: a full disk must not leave a short register. Made at the same moment
    // by another program: fine when it opens.
    switch (kb::createWhole(env, dir, path, std::string(size, '\0'))) {
        case kb::CreateResult::Created:
            return true;
        case kb::CreateResult::Existed:
            return JournalFile(env, dir, path, Mode::Read).isOpen();
        case kb::CreateResult::Failed:
            break;
    }
    return false;
}

}  // namespace klio::reg
