#pragma once
// Small knowledge bases for tests: a subject, topic and lesson with tests in the test store, and
// a group with one student, written through the data layer in the edition's code page.

#include <string>

#include "app/knowledge_base.h"

namespace klio::testing {

struct TestSpec {
    std::string name;  // two characters: the catalogue's test names are that short
    std::string task = "Столица России?";
    std::string answer = "Москва";
    std::string hint = "На М";
    std::uint16_t time = 60;
    bool hard = false;
    bool ready = true;
};

// Subject "Физика", topic "Оптика", lesson "Линзы"; returns the lesson's code.
inline CatalogueCode makeLesson(app::KnowledgeBase& kb) {
    const TextCodec& c = kb.codec();
    const int s = kb.catalogue().addSubject(c.fromUtf8("Физика"));
    const int t = kb.catalogue().addTopic(code::make(s), c.fromUtf8("Оптика"));
    const int l = kb.catalogue().addLesson(code::make(s, t), c.fromUtf8("Линзы"));
    return code::make(s, t, l);
}

// Adds the test to the catalogue and to the test store; returns its code.
inline CatalogueCode addTest(app::KnowledgeBase& kb, CatalogueCode lesson, const TestSpec& wanted) {
    const TextCodec& c = kb.codec();
    const int slot = kb.catalogue().addTest(lesson, c.fromUtf8(wanted.name));
    const auto testCode = static_cast<CatalogueCode>((lesson & 0xFFF0) | slot);
    TypeTest record(testCode, wanted.time, wanted.hard, wanted.ready);
    record.task = textToLines(c.fromUtf8(wanted.task));
    record.answer = textToLines(c.fromUtf8(wanted.answer));
    record.hint = textToLines(c.fromUtf8(wanted.hint));
    TestStore store = kb.testStore();
    TSpravDict index = store.loadIndex();
    store.appendTest(index, record, 0, 0);
    store.saveIndex(index);
    return testCode;
}

// A group "9А" with one student "Иванов"; returns the student's code.
inline StudentCode makeStudent(app::KnowledgeBase& kb) {
    const int g = kb.journal().addGroup(kb.codec().fromUtf8("9А"));
    const int s = kb.journal().addStudent(student::make(g), kb.codec().fromUtf8("Иванов"));
    return student::make(g, s);
}

}  // namespace klio::testing
