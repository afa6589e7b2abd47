#pragma once
// Shared fixture of the register tests: a fresh temporary directory as the current directory,
// recorders for notices and list refreshes, and raw helpers over the two data files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/endian.h"
#include "common/notices.h"
#include "common/state.h"
#include "common/textcodec.h"
#include "kb/catalogue.h"
#include "register/register.h"
#include "tests/support/recorders.h"
#include "tests/support/tempdir.h"

namespace klio::testing {

inline void putAt(std::string& bytes, std::size_t offset, const std::string& field) {
    bytes.replace(offset, field.size(), field);
}

// "predmets.txt" written field by field, so that the register's tests do not rest on the
// catalogue's own add operations.
class CatalogueFile {
  public:
    CatalogueFile() : bytes_(Catalogue::kFileSize, '\0') {}
    // Names are UTF-8 here and stored in code page 866.
    CatalogueFile& subject(int s, const std::string& name) { return put(22415u * s, name); }
    CatalogueFile& topic(int s, int t, const std::string& name) {
        return put(22415u * s + 65 + 1490u * t, name);
    }
    CatalogueFile& lesson(int s, int t, int l, const std::string& name) {
        return put(22415u * s + 1490u * t + 130 + 95u * l, name);
    }
    CatalogueFile& test(int s, int t, int l, int k, const std::string& name) {
        return put(22415u * s + 1490u * t + 95u * l + 195 + 2u * k, name);
    }
    // A lesson with one test, under a topic and subject that are named too.
    CatalogueFile& testedLesson(int s, int t, int l) {
        subject(s, "S" + std::to_string(s));
        topic(s, t, "T" + std::to_string(t));
        lesson(s, t, l, "L" + std::to_string(l));
        return test(s, t, l, 0, "1");
    }
    void save() const { writeBytes("predmets.txt", bytes_); }

  private:
    CatalogueFile& put(std::size_t offset, const std::string& utf8) {
        putAt(bytes_, offset, cp::utf8ToCp866(utf8));
        return *this;
    }
    std::string bytes_;
};

// Register and catalogue over the temporary directory, in one edition's code page.
class RegisterTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        open(TextCodec::identity());
    }
    void open(TextCodec codec) {
        journal_.reset();
        catalogue_.reset();
        codec_ = codec;
        journal_ =
            std::make_unique<Register>("jurnal.txt", KbContext{notices_, refresh_, state_, codec});
        catalogue_ = std::make_unique<Catalogue>("predmets.txt",
                                                 KbContext{notices_, refresh_, state_, codec});
        notices_.seen.clear();
        refresh_.seen.clear();
    }
    // UTF-8 to the edition's in-memory code page.
    std::string mem(const std::string& utf8) const { return codec_.fromUtf8(utf8); }

    Register& journal() { return *journal_; }
    Catalogue& catalogue() { return *catalogue_; }

    std::uint32_t markWord(int g, int s, int subject, int topic) const {
        const std::string file = readBytes("jurnal.txt");
        const auto offset = Register::marksOffset(g, s) + (subject * 15 + topic) * 4;
        return le::read32(reinterpret_cast<const unsigned char*>(file.data()) + offset);
    }

    RecordingNotices notices_;
    RecordingRefresh refresh_;
    ProgramState state_;
    TextCodec codec_ = TextCodec::identity();

  private:
    std::unique_ptr<Register> journal_;
    std::unique_ptr<Catalogue> catalogue_;
};

}  // namespace klio::testing
