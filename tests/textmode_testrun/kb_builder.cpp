// Prepares a small knowledge base and register in the current directory for the end-to-end
// rating test: subject "Физика", topic "Оптика", lesson "Линзы" with three ready tests whose
// answer is "42", and group "9А" with the student "Иванов". Exit status 1 when anything failed.

#include <cstdio>

#include "app/knowledge_base.h"
#include "common/codepage.h"

namespace {

class StderrNotices final : public klio::Notices {
  public:
    void report(const klio::Notice& notice) override {
        std::fprintf(stderr, "%s: %s\n", notice.tmTitle.c_str(), notice.tmText.c_str());
        failed = true;
    }
    bool failed = false;
};

std::string oem(const char* utf8) {
    return klio::cp::utf8ToCp866(utf8);
}

}  // namespace

int main() {
    using namespace klio;
    StderrNotices notices;
    NoRefresh refresh;
    ProgramState state;
    // Builds in the current directory, which the test that runs it chose.
    auto here = kb::Directory::open(".");
    if (!here) return 1;
    app::KnowledgeBase kb(app::Edition::Text, notices, refresh, state, kb::systemEnv(),
                          std::move(*here));
    Register& journal = kb.journal();
    Catalogue& catalogue = kb.catalogue();

    const int group = journal.addGroup(oem("9А"));
    if (group < 0 || journal.addStudent(student::make(group), oem("Иванов")) > 14) return 1;

    const int s = catalogue.addSubject(oem("Физика"));
    const int t = catalogue.addTopic(code::make(s), oem("Оптика"));
    const int l = catalogue.addLesson(code::make(s, t), oem("Линзы"));
    if (s < 0 || t > 14 || l > 14) return 1;

    TestStore store = kb.testStore();
    TSpravDict index = store.loadIndex();
    const char* names[] = {"T1", "T2", "T3"};
    for (const char* name : names) {
        const int slot = catalogue.addTest(code::make(s, t, l), name);
        if (slot > 14) return 1;
        TypeTest record(code::make(s, t, l, slot), 300, 0, 1);
        record.task = textToLines(oem("Сколько будет 6 * 7?"));
        record.answer = textToLines("42");
        record.hint = textToLines(oem("Больше сорока"));
        if (!store.appendTest(index, record, 0, 0)) return 1;
    }
    if (!store.saveIndex(index)) return 1;
    return notices.failed ? 1 : 0;
}
