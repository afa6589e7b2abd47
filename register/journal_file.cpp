#include "register/journal_file.h"

#include <cerrno>

namespace klio::reg {

JournalFile::JournalFile(const std::string& path, Mode mode, kb::Env& env)
    : env_(env),
      file_(env, env.openExisting(path, mode == Mode::Read ? kb::Env::Access::Read
                                                           : kb::Env::Access::ReadWrite)) {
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

bool JournalFile::createZeroFilled(const std::string& path, std::size_t size, kb::Env& env) {
    kb::File file(env, env.createNew(path));
    // Made at the same moment by another program: fine when it opens.
    if (!file.valid()) return errno == EEXIST && JournalFile(path, Mode::Read, env).isOpen();
    const std::string zeros(size, '\0');
    return env.writeAt(file.get(), 0, zeros.data(), zeros.size()) && file.close();
}

}  // namespace klio::reg
