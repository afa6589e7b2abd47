/*
 * Gives each fuzz process one temporary working directory, made on first entry and removed at
 * exit, and turns a single fuzz input into several parts and back. The directory path lives in a
 * function-local static; an empty path means no directory exists yet. splitInput and joinParts
 * share one format, in which each part but the last is prefixed by a 32-bit little-endian length.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/endian.h"

namespace klio::fuzz {
namespace {

// A static local, so the path starts empty and lasts until removeWorkDir runs at exit.
std::filesystem::path& workDir() {
    static std::filesystem::path dir;
    return dir;
}

void removeWorkDir() {
    std::error_code ec;
    if (!workDir().empty()) std::filesystem::remove_all(workDir(), ec);
}

}  // namespace

void enterWorkDir() {
    // Every call after the first returns here, so targets may call this for each input and only
    // one directory and one exit handler are ever made.
    if (!workDir().empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "klio-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) fail("mkdtemp", __FILE__, __LINE__);
    workDir() = pattern;
    std::filesystem::current_path(workDir());
    std::atexit(removeWorkDir);
}

void writeFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) fail(("cannot write " + name).c_str(), __FILE__, __LINE__);
}

std::vector<std::string_view> splitInput(const std::uint8_t* data, std::size_t size,
                                         std::size_t count) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        std::size_t length = 0;
        // With fewer than four bytes left the length stays 0, so this part is empty and those
        // bytes remain for the last part.
        if (rest.size() >= 4) {
            length = le::read32(reinterpret_cast<const unsigned char*>(rest.data()));
            rest.remove_prefix(4);
        }
        // A length past the end is cut: a prefix of 100 with 10 bytes left gives a 10-byte part
        // and empty parts after it.
        length = std::min(length, rest.size());
        parts.push_back(rest.substr(0, length));
        rest.remove_prefix(length);
    }
    // The last part takes the rest unprefixed, so even a count of 0 or 1 gives one part.
    parts.push_back(rest);
    return parts;
}

std::string joinParts(const std::vector<std::string_view>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i + 1 < parts.size()) le::append32(out, static_cast<std::uint32_t>(parts[i].size()));
        out.append(parts[i]);
    }
    return out;
}

}  // namespace klio::fuzz
