#pragma once
// A fresh knowledge base of one edition in a temporary directory, with recorded notices and
// list refreshes, for the tests of the application layer.

#include <memory>
#include <string>

#include "app/knowledge_base.h"
#include "tests/support/base_dir.h"
#include "tests/support/kb_content.h"
#include "tests/support/recorders.h"
#include "tests/support/tempdir.h"

namespace klio::app::test {

using namespace klio::testing;

class AppTest : public BaseDirTest {
  protected:
    void SetUp() override {
        BaseDirTest::SetUp();
        open(Edition::Text);
    }
    void TearDown() override {
        kb.reset();
        BaseDirTest::TearDown();
    }
    void open(Edition edition) {
        kb.reset();
        kb = std::make_unique<KnowledgeBase>(edition, notices, refresh, state, kb::systemEnv(),
                                             openHere());
    }
    // UTF-8 to the edition's in-memory code page, and back.
    std::string mem(const std::string& utf8) const { return kb->codec().fromUtf8(utf8); }
    std::string utf8(const std::string& memory) const { return kb->codec().toUtf8(memory); }

    RecordingNotices notices;
    RecordingRefresh refresh;
    ProgramState state;
    std::unique_ptr<KnowledgeBase> kb;
};

}  // namespace klio::app::test
