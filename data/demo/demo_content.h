#pragma once
// The content of the demo knowledge base, in UTF-8. The generator writes it through the data
// layer, so the demo files are always in the current format.

#include <string>
#include <vector>

namespace klio::demo {

struct DemoTest {
    std::string name;  // 1..2 characters
    std::string task;
    std::string answer;
    std::string hint;
    int seconds;
    bool hard;
    bool ready;
};

struct DemoLesson {
    std::string name;
    std::string text;  // lines end with '\n'
    std::vector<DemoTest> tests;
};

struct DemoTopic {
    std::string name;
    std::vector<DemoLesson> lessons;
};

struct DemoSubject {
    std::string name;
    std::vector<DemoTopic> topics;
};

struct DemoStudent {
    std::string name;
    // Marks 2..5 for lessons given by (subject, topic, lesson) slots.
    struct Mark {
        int subject, topic, lesson, mark;
    };
    std::vector<Mark> marks;
};

struct DemoGroup {
    std::string name;
    std::vector<DemoStudent> students;
};

const std::vector<DemoSubject>& demoSubjects();
const std::vector<DemoGroup>& demoGroups();

}  // namespace klio::demo
