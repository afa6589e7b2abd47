#pragma once
// Stand-ins for the message box and the beep that record what the program showed and sounded;
// the message box answers from a queue of prepared answers.

#include <deque>
#include <vector>

#include "gui/beeper.h"
#include "gui/message_box.h"

namespace klio::testing {

class RecordingMessageBoxes final : public gui::MessageBoxes {
  public:
    gui::Answer show(const gui::Message& message) override {
        seen.push_back(message);
        if (answers.empty()) return defaultAnswer(message.buttons);
        const gui::Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // With no answer prepared: OK, or the first button of the box.
    static gui::Answer defaultAnswer(gui::Buttons b) {
        return b == gui::Buttons::YesNo || b == gui::Buttons::YesNoLatin ? gui::Answer::Yes
                                                                         : gui::Answer::Ok;
    }
    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (const auto& m : seen) out.push_back(m.text);
        return out;
    }

    std::vector<gui::Message> seen;
    std::deque<gui::Answer> answers;
};

class CountingBeeper final : public gui::Beeper {
  public:
    void beep() override { ++count; }
    int count = 0;
};

}  // namespace klio::testing
