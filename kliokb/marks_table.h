#pragma once
// The register as a table per group: students × lessons, each cell the mark the progress report
// shows for that student and lesson (2..5), or none where the lesson has no tests to rate it by.
// Built from the bytes of "predmets.txt" and "jurnal.txt" read once; rendered as text or CSV.

#include <string>
#include <vector>

#include "kb/catalogue.h"
#include "register/register.h"

namespace klio::kliokb {

struct MarksColumn {
    CatalogueCode lesson;
    std::string label;  // slot numbers from 1: "1.2.3"
    std::string path;   // "Subject / Topic / Lesson", code page 866
};

struct MarksRow {
    std::string student;     // code page 866
    std::vector<int> marks;  // one per column: 2..5, or kNoMark
};

struct MarksGroup {
    std::string name;  // code page 866
    std::vector<MarksRow> students;
};

struct MarksTable {
    static constexpr int kNoMark = 0;
    std::vector<MarksColumn> columns;  // every lesson named in the catalogue, in slot order
    std::vector<MarksGroup> groups;    // every group named in the register, in slot order
};

MarksTable buildMarksTable(const CatalogueImage& catalogue, const RegisterImage& journal);

// UTF-8 renderings. Text: a table per group, then the lessons the column labels stand for.
// CSV: a header row, then one row per student with the group's name in the first column.
std::string marksText(const MarksTable& table);
std::string marksCsv(const MarksTable& table);

}  // namespace klio::kliokb
