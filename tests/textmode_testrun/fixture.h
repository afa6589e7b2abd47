#pragma once
// A fresh knowledge base, register and headless application in a temporary directory for each
// test, with helpers that put lessons and tests into it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "kb/catalogue.h"
#include "kb/teststore.h"
#include "register/register.h"
#include "textmode/session.h"
#include "tui/headless.h"
#include "tui/tui.h"

namespace klio::textmode::test {

inline std::string cp(std::string_view utf8) {
    return cp::utf8ToCp866(utf8);
}

class RecordingNotices final : public Notices {
  public:
    void report(const Notice& notice) override { seen.push_back(notice); }
    std::vector<Notice> seen;
};

struct TestSpec {
    std::string name;  // two characters: the catalogue's test names are that short
    std::string task = "Столица России?";
    std::string answer = "Москва";
    std::string hint = "На М";
    std::uint16_t time = 60;
    bool hard = false;
    bool ready = true;
};

class TestRunFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        char pattern[] = "/tmp/testrun.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);

        auto backend = std::make_unique<tui::HeadlessBackend>();
        h = backend.get();
        app = std::make_unique<tui::TApplication>(std::move(backend));
        journal = std::make_unique<Register>(
            "jurnal.txt", RegisterContext{notices, refresh, state, TextCodec::identity()});
        catalogue = std::make_unique<Catalogue>(
            "predmets.txt", CatalogueContext{notices, refresh, state, TextCodec::identity()});
        session = std::make_unique<Session>(Session{state, *catalogue, *journal, notices});
    }

    void TearDown() override {
        session.reset();
        app.reset();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

    // Subject "Физика", topic "Оптика", lesson "Линзы"; returns the lesson's code.
    CatalogueCode makeLesson() {
        const int s = catalogue->addSubject(cp("Физика"));
        const int t = catalogue->addTopic(code::make(s), cp("Оптика"));
        const int l = catalogue->addLesson(code::make(s, t), cp("Линзы"));
        return code::make(s, t, l);
    }

    // Adds the test to the catalogue and to the test store; returns its code.
    CatalogueCode addTest(CatalogueCode lesson, const TestSpec& spec) {
        const int slot = catalogue->addTest(lesson, cp(spec.name));
        const auto testCode = static_cast<CatalogueCode>((lesson & 0xFFF0) | slot);
        TypeTest record(testCode, spec.time, spec.hard, spec.ready);
        record.task = textToLines(cp(spec.task));
        record.answer = textToLines(cp(spec.answer));
        record.hint = textToLines(cp(spec.hint));
        TestStore store(notices, state, TextCodec::identity());
        TSpravDict index = store.loadIndex();
        EXPECT_TRUE(store.appendTest(index, record, 0, 0));
        EXPECT_TRUE(store.saveIndex(index));
        return testCode;
    }

    // A group "9А" with one student "Иванов"; returns the student's code.
    StudentCode makeStudent() {
        const int g = journal->addGroup(cp("9А"));
        const int s = journal->addStudent(student::make(g), cp("Иванов"));
        return student::make(g, s);
    }

    static std::string slurp(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::uint16_t exec(tui::TView& view) { return app->desktop()->execView(view); }

    RecordingNotices notices;
    NoRefresh refresh;
    ProgramState state;
    tui::HeadlessBackend* h = nullptr;
    std::unique_ptr<tui::TApplication> app;
    std::unique_ptr<Register> journal;
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<Session> session;

  private:
    std::filesystem::path old_;
    std::filesystem::path dir_;
};

// Alt plus a hot-key letter.
inline std::uint16_t alt(char letter) {
    return tui::getAltCode(static_cast<std::uint8_t>(letter));
}

}  // namespace klio::textmode::test
