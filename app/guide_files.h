#pragma once
// Where an edition looks for its user's guide, first found wins: the knowledge base's own copy,
// the installed one, then the copy the build puts beside the program (so that a program run from
// its build folder has it too). Each edition has a guide of its own, since their windows, keys
// and ways out differ: kliodos reads "help.txt" (a knowledge base's own "help.txt" is the one
// the text edition always read), klio reads "klio-help.txt". Both files are code page 866
// text with CR LF line ends.

#include <filesystem>
#include <vector>

#include "app/edition.h"

namespace klio::app {

// The file name of the edition's guide.
const char* guideFileName(Edition edition);

// `base` is the knowledge base's directory (see kb::Directory::path), whose copy comes first.
std::vector<std::filesystem::path> guideFiles(Edition edition,
                                              const std::filesystem::path& installedDataDir,
                                              const std::filesystem::path& base);

// The knowledge base's own copy, first of guideFiles(): to be put in front again when the
// knowledge base moves to another directory.
std::filesystem::path baseGuideFile(Edition edition, const std::filesystem::path& base);

}  // namespace klio::app
