#pragma once
// The register as a table per group: students × lessons, each cell the mark the progress report
// shows for that student and lesson (2..5), or none where the lesson has no tests to rate it by.
// Built from the bytes of "predmets.txt" and "jurnal.txt" read once; rendered as text or CSV.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kb/catalogue.h"
#include "register/register.h"

namespace klio::app {

struct MarksColumn {
    CatalogueCode lesson;
    std::string label;  // slot numbers from 1: "1.2.3"
    std::string path;   // "Subject / Topic / Lesson", code page 866
    int subject = 0;    // slots, for grouping the columns under their subjects and topics
    int topic = 0;
    std::string subjectName, topicName, lessonName;  // code page 866
};

struct MarksRow {
    std::string student;     // code page 866
    std::vector<int> marks;  // one per column: 2..5, or kNoMark
};

struct MarksGroup {
    int slot = 0;      // the group's slot in the register
    std::string name;  // code page 866
    std::vector<MarksRow> students;
};

struct MarksTable {
    static constexpr int kNoMark = 0;
    std::vector<MarksColumn> columns;  // every lesson named in the catalogue, in slot order
    std::vector<MarksGroup> groups;    // every group named in the register, in slot order
};

MarksTable buildMarksTable(const CatalogueImage& catalogue, const RegisterImage& journal);

// The mean of the marks given, blanks passed over; none when there is no mark at all.
std::optional<double> meanMark(const std::vector<int>& marks);
// The marks of one column (lesson) over a group's students, blanks included.
std::vector<int> columnMarks(const MarksGroup& group, std::size_t column);
// How many of `marks` are 2, 3, 4 and 5.
std::array<int, 4> markCounts(const std::vector<int>& marks);
// A mean as a Russian reader writes it: one decimal after a comma ("4,5"); "" for none.
std::string meanText(std::optional<double> mean);

// UTF-8 renderings. Text: a table per group, then the lessons the column labels stand for.
// CSV (RFC 4180: CRLF after each record), UTF-8 with a byte-order mark so that spreadsheet
// programs read the Cyrillic right: a header row, then one row per student with the group's
// name in the first column.
std::string marksText(const MarksTable& table);
std::string marksCsv(const MarksTable& table);

}  // namespace klio::app
