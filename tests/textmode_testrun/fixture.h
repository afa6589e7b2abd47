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
#include "tests/support/textmode_session.h"
#include "textmode/session.h"
#include "tui/headless.h"
#include "tui/tui.h"

namespace klio::textmode::test {

using klio::testing::cp;

struct TestSpec {
    std::string name;  // two characters: the catalogue's test names are that short
    std::string task = "Столица России?";
    std::string answer = "Москва";
    std::string hint = "На М";
    std::uint16_t time = 60;
    bool hard = false;
    bool ready = true;
};

class TestRunFixture : public klio::testing::TextModeSessionTest {
  protected:
    // Subject "Физика", topic "Оптика", lesson "Линзы"; returns the lesson's code.
    CatalogueCode makeLesson() {
        const int s = catalogue->addSubject(cp("Физика"));
        const int t = catalogue->addTopic(code::make(s), cp("Оптика"));
        const int l = catalogue->addLesson(code::make(s, t), cp("Линзы"));
        return code::make(s, t, l);
    }

    // Adds the test to the catalogue and to the test store; returns its code.
    CatalogueCode addTest(CatalogueCode lesson, const TestSpec& wanted) {
        const int slot = catalogue->addTest(lesson, cp(wanted.name));
        const auto testCode = static_cast<CatalogueCode>((lesson & 0xFFF0) | slot);
        TypeTest record(testCode, wanted.time, wanted.hard, wanted.ready);
        record.task = textToLines(cp(wanted.task));
        record.answer = textToLines(cp(wanted.answer));
        record.hint = textToLines(cp(wanted.hint));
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

    static std::string slurp(const std::string& name) { return klio::testing::readBytes(name); }
};

// Alt plus a hot-key letter.
inline std::uint16_t alt(char letter) {
    return tui::getAltCode(static_cast<std::uint8_t>(letter));
}

}  // namespace klio::textmode::test
