// The reference for writing a knowledge base: every regular file of SOURCE written into the
// empty directory TARGET with one write loop and one fdatasync each, then one fsync of the
// directory. What an import cannot do faster; bench/kliokb.sh sets it beside kliokb import.
//   klio_write_reference SOURCE TARGET

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: klio_write_reference SOURCE TARGET\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path target(argv[2]);
    for (const auto& entry : fs::directory_iterator(argv[1])) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const fs::path out = target / entry.path().filename();
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || !writeAll(fd, bytes) || ::fdatasync(fd) != 0) {
            std::perror(out.c_str());
            return 1;
        }
        ::close(fd);
    }
    const int dir = ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    ::close(dir);
    return 0;
}
