#pragma once
// Every name a knowledge base's files go by, in one place: the data files, the stores'
// temporaries, the lock file and the names of the temporaries a replacement leaves when it is
// killed. Names are relative to the knowledge base's directory.

#include <string>

namespace klio::kb {

inline constexpr const char* kCatalogueFile = "predmets.txt";
inline constexpr const char* kRegisterFile = "jurnal.txt";

// The lesson store: its index, its records, and the two files a compaction writes first.
inline constexpr const char* kLessonIndexFile = "urok.spr";
inline constexpr const char* kLessonRecordsFile = "urok.txt";
inline constexpr const char* kLessonCompactedRecordsFile = "urok2.txt";
inline constexpr const char* kLessonCompactedIndexFile = "urok2.spr";

// The test store, likewise.
inline constexpr const char* kTestIndexFile = "test.spr";
inline constexpr const char* kTestRecordsFile = "test.txt";
inline constexpr const char* kTestCompactedRecordsFile = "test2.txt";
inline constexpr const char* kTestCompactedIndexFile = "test2.spr";

// The writers' lock (see writers_lock.h).
inline constexpr const char* kWritersLockFile = "klio.lck";

// The desktop edition's list of external programs.
inline constexpr const char* kImportListFile = "import.txt";

// The files a lesson viewer is handed: "TMP<n>.$$$" (in a directory of the user's own).
inline constexpr const char* kLessonFilePrefix = "TMP";
inline constexpr const char* kLessonFileSuffix = ".$$$";

// A replacement's temporary beside the file it replaces: "NAME.PID-N.tmp".
std::string temporaryName(const std::string& file, long pid, unsigned number);
// True for a name temporaryName() made for one of the files a run replaces or first makes
// (the two stores' indexes, the catalogue, the register): found in the knowledge base, it was
// left by a program killed before its rename.
bool isLeftTemporary(const std::string& name);

}  // namespace klio::kb
