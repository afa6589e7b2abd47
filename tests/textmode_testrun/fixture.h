#pragma once
// A fresh knowledge base, register and headless application in a temporary directory for each
// test, with helpers that put lessons and tests into it.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/kb_content.h"
#include "tests/support/textmode_session.h"
#include "tui/headless.h"
#include "tui/tui.h"

namespace klio::textmode::test {

using klio::testing::cp;
using klio::testing::TestSpec;

class TestRunFixture : public klio::testing::TextModeSessionTest {
  protected:
    // Subject "Физика", topic "Оптика", lesson "Линзы"; returns the lesson's code.
    CatalogueCode makeLesson() { return klio::testing::makeLesson(*session); }
    // Adds the test to the catalogue and to the test store; returns its code.
    CatalogueCode addTest(CatalogueCode lesson, const TestSpec& wanted) {
        return klio::testing::addTest(*session, lesson, wanted);
    }
    // A group "9А" with one student "Иванов"; returns the student's code.
    StudentCode makeStudent() { return klio::testing::makeStudent(*session); }

    static std::string slurp(const std::string& name) { return klio::testing::readBytes(name); }
};

// Alt plus a hot-key letter.
inline std::uint16_t alt(char letter) {
    return tui::getAltCode(static_cast<std::uint8_t>(letter));
}

}  // namespace klio::textmode::test
