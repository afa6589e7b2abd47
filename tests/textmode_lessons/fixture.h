#pragma once
// Each test runs in a fresh temporary directory with a small knowledge base, a fresh program
// state and an application over the headless backend. Notices are recorded, not shown.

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
#include "kb/lessonstore.h"
#include "kb/teststore.h"
#include "register/register.h"
#include "tests/support/textmode_session.h"
#include "textmode/session.h"
#include "tui/headless.h"
#include "tui/tui.h"

namespace klio::textmode::test {

using namespace klio::tui;

using klio::testing::cp;

// Subject 0 "Физика": topic 0 "Механика" with lessons 0..2, topic 1 "Оптика" with lessons 0..2;
// lesson 0 of topic 0 has the tests 0 and 1.
class LessonsTest : public klio::testing::TextModeSessionTest {
  protected:
    static constexpr CatalogueCode kSubject = 0x0FFF;
    static constexpr CatalogueCode kTopic0 = 0x00FF;
    static constexpr CatalogueCode kLesson00 = 0x000F;
    static constexpr CatalogueCode kLesson01 = 0x001F;
    static constexpr CatalogueCode kLesson02 = 0x002F;
    static constexpr CatalogueCode kLesson12 = 0x012F;
    static constexpr CatalogueCode kTest0 = 0x0000;
    static constexpr CatalogueCode kTest1 = 0x0001;

    void SetUp() override {
        TextModeSessionTest::SetUp();
        ASSERT_EQ(catalogue->addSubject(cp("Физика")), 0);
        ASSERT_EQ(catalogue->addTopic(kSubject, cp("Механика")), 0);
        ASSERT_EQ(catalogue->addTopic(kSubject, cp("Оптика")), 1);
        for (CatalogueCode topic : {CatalogueCode(0x00FF), CatalogueCode(0x01FF)})
            for (const char* name : {"Первый", "Второй", "Третий"})
                ASSERT_NE(catalogue->addLesson(topic, cp(name)), 15);
        ASSERT_EQ(catalogue->addTest(kLesson00, "T1"), 0);
        ASSERT_EQ(catalogue->addTest(kLesson00, "T2"), 1);
        notices.seen.clear();
    }

    static std::string slurp(const std::string& name) { return klio::testing::readBytes(name); }
    static void spit(const std::string& name, const std::string& bytes) {
        klio::testing::writeBytes(name, bytes);
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }
    // A name whose writes always fail (the disk is full); `mend` makes it a plain file again.
    static void makeFull(const std::string& name) {
        std::filesystem::remove(name);
        std::filesystem::create_symlink("/dev/full", name);
    }
    static void mend(const std::string& name) { std::filesystem::remove(name); }

    // Stores a lesson text (UTF-8 lines) as the data layer does, outside any window.
    void storeLesson(CatalogueCode code, std::vector<std::string> lines) {
        LessonStore store = session->lessonStore();
        TSpravDict index = store.loadIndex();
        TStringArray array;
        for (const std::string& line : lines) array.add(cp(line));
        ASSERT_TRUE(store.appendLesson(index, code, array));
        ASSERT_TRUE(store.saveIndex(index));
    }
    void storeTest(const TypeTest& record) {
        TestStore store = session->testStore();
        TSpravDict index = store.loadIndex();
        ASSERT_TRUE(store.appendTest(index, record, 0, 0));
        ASSERT_TRUE(store.saveIndex(index));
    }

    static TSpravDict index(const std::string& file) { return TSpravDict::fromBytes(slurp(file)); }
};

inline std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

}  // namespace klio::textmode::test
