#pragma once
// The fuzz targets' working directory as the data layer takes it, opened once enterWorkDir() has
// made it; with the file seam of the process.

#include "fuzz/fuzz_support.h"
#include "kb/directory.h"
#include "kb/env.h"

namespace klio::fuzz {

inline const kb::Directory& workDirectory() {
    enterWorkDir();
    static const kb::Directory dir = [] {
        auto opened = kb::Directory::open(".");
        if (!opened) fail("cannot open the working directory", __FILE__, __LINE__);
        return std::move(*opened);
    }();
    return dir;
}

}  // namespace klio::fuzz
