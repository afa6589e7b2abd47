/*
 * Makes the temporary names replacements use, and recognises those left in the knowledge base for
 * the files a run replaces.
 */
#include "kb/file_names.h"

namespace klio::kb {

// temporaryName("urok.spr", 4242, 7) gives "urok.spr.4242-7.tmp".
std::string temporaryName(const std::string& file, long pid, unsigned number) {
    return file + "." + std::to_string(pid) + "-" + std::to_string(number) + ".tmp";
}

bool isLeftTemporary(const std::string& name) {
    for (const char* file : {kLessonIndexFile, kTestIndexFile, kCatalogueFile, kRegisterFile}) {
        const std::string prefix = std::string(file) + ".";
        if (name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".tmp") &&
            name.find_first_not_of("0123456789-", prefix.size()) == name.size() - 4)
            return true;
    }
    return false;
}

}  // namespace klio::kb
