/*
 * Turns a catalogue and a register into a table of marks and prints it as aligned text or as CSV.
 * The columns are the lessons that have names, walked by subject, topic and lesson. Groups and
 * students without names are left out, and each student row holds one mark per column. Names stay
 * in code page 866 inside the table and are converted to UTF-8 only when printed, after the widths
 * were measured on the single-byte text. The mean, count and column helpers work on the marks of
 * one column.
 */
#include "app/marks_table.h"

#include <algorithm>
#include <cmath>

#include "common/codepage.h"

namespace klio::app {
namespace {

std::string utf8(const std::string& cp866) {
    return cp::cp866ToUtf8(cp866);
}

std::vector<MarksColumn> lessonColumns(const CatalogueImage& catalogue) {
    std::vector<MarksColumn> columns;
    // Subject, topic and lesson slots are walked in nested order, so the columns follow the codes;
    // a lesson with an empty name gives no column, whatever its subject and topic are called.
    for (int s = 0; s < kSubjectSlots; ++s) {
        for (int t = 0; t < kSlots; ++t) {
            for (int l = 0; l < kSlots; ++l) {
                const CatalogueCode lesson = code::make(s, t, l);
                const std::string name = catalogue.lessonName(lesson);
                if (name.empty()) continue;
                MarksColumn column;
                column.lesson = lesson;
                // Labels count from one: slots 0, 2 and 4 give "1.3.5".
                column.label = std::to_string(s + 1) + "." + std::to_string(t + 1) + "." +
                               std::to_string(l + 1);
                column.subject = s;
                column.topic = t;
                column.subjectName = catalogue.subjectName(code::make(s));
                column.topicName = catalogue.topicName(code::make(s, t));
                column.lessonName = name;
                // The full path names a lesson in the CSV header and in the legend under the text
                // table.
                column.path = column.subjectName + " / " + column.topicName + " / " + name;
                columns.push_back(std::move(column));
            }
        }
    }
    return columns;
}

std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}
std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string markText(int mark) {
    return mark == MarksTable::kNoMark ? std::string() : std::to_string(mark);
}

// RFC 4180: a field with a comma, a quote or a line break is quoted, quotes doubled.
std::string csvField(const std::string& text) {
    // A field such as a"b becomes "a""b", with the quote doubled and the whole field in quotes.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

MarksTable buildMarksTable(const CatalogueImage& catalogue, const RegisterImage& journal) {
    MarksTable table;
    table.columns = lessonColumns(catalogue);
    for (int g = 0; g < Register::kSlots; ++g) {
        // A group with an empty name is skipped together with all of its students.
        MarksGroup group{g, journal.groupName(g), {}};
        if (group.name.empty()) continue;
        for (int s = 0; s < Register::kSlots; ++s) {
            MarksRow row{journal.studentName(g, s), {}};
            if (row.student.empty()) continue;
            const std::string block = journal.marksBlock(g, s);
            for (const MarksColumn& column : table.columns) {
                const int stored = Register::markInBlock(block, column.lesson, catalogue);
                // A stored value below zero means no mark; others are shifted by two, so a stored
                // 0 is shown as 2 and a stored 3 as 5.
                row.marks.push_back(stored < 0 ? MarksTable::kNoMark : stored + 2);
            }
            group.students.push_back(std::move(row));
        }
        table.groups.push_back(std::move(group));
    }
    return table;
}

std::string marksText(const MarksTable& table) {
    // A register without groups gives this one line and no legend.
    if (table.groups.empty()) return "В журнале нет групп.\n";
    const std::string studentHeading = cp::utf8ToCp866("Студент");
    std::string out;
    for (const MarksGroup& group : table.groups) {
        if (!out.empty()) out += '\n';
        out += "Группа: " + utf8(group.name) + "\n";
        if (group.students.empty()) {
            out += "(в группе нет студентов)\n";
            continue;
        }
        // Widths are counted on the code-page-866 bytes: one byte, one character.
        std::size_t nameWidth = studentHeading.size();
        // The name column is as wide as the longest student name, or as the heading when that is
        // longer.
        for (const MarksRow& row : group.students)
            nameWidth = std::max(nameWidth, row.student.size());
        std::string line = utf8(padRight(studentHeading, nameWidth));
        for (const MarksColumn& column : table.columns) line += "  " + column.label;
        out += line + '\n';
        for (const MarksRow& row : group.students) {
            line = utf8(padRight(row.student, nameWidth));
            // Each mark is right-aligned under its label: under "1.10.2" a 4 is padded to five
            // blanks and the digit.
            for (std::size_t c = 0; c < table.columns.size(); ++c)
                line += "  " + padLeft(markText(row.marks[c]), table.columns[c].label.size());
            // Trailing blanks are cut, so a row whose last marks are missing ends at its last
            // mark, or at the name when it has none.
            line.erase(line.find_last_not_of(' ') + 1);
            out += line + '\n';
        }
    }
    out += '\n';
    // Without lessons the group tables show only the student column, and this line stands in place
    // of the legend.
    if (table.columns.empty()) return out + "В базе знаний нет уроков.\n";
    out += "Уроки:\n";
    std::size_t labelWidth = 0;
    for (const MarksColumn& column : table.columns)
        labelWidth = std::max(labelWidth, column.label.size());
    for (const MarksColumn& column : table.columns)
        out += "  " + padRight(column.label, labelWidth) + "  " + utf8(column.path) + '\n';
    return out;
}

std::optional<double> meanMark(const std::vector<int>& marks) {
    // Only real marks count; a list of nothing but kNoMark gives nullopt, not zero.
    int sum = 0;
    int count = 0;
    for (const int mark : marks) {
        if (mark == MarksTable::kNoMark) continue;
        sum += mark;
        ++count;
    }
    if (count == 0) return std::nullopt;
    return static_cast<double>(sum) / count;
}

std::vector<int> columnMarks(const MarksGroup& group, std::size_t column) {
    std::vector<int> marks;
    // at() throws when a row holds fewer marks than the column asked for.
    for (const MarksRow& row : group.students) marks.push_back(row.marks.at(column));
    return marks;
}

std::array<int, 4> markCounts(const std::vector<int>& marks) {
    std::array<int, 4> counts{};
    // counts[0] is the number of 2s and counts[3] the number of 5s; anything outside 2 to 5 is not
    // counted.
    for (const int mark : marks)
        if (mark >= 2 && mark <= 5) ++counts[static_cast<std::size_t>(mark - 2)];
    return counts;
}

std::string meanText(std::optional<double> mean) {
    if (!mean) return {};
    // Tenths, rounded half up: the marks are small positive numbers.
    const int tenths = static_cast<int>(std::lround(*mean * 10));
    // A mean of 3.25 gives lround(32.5) = 33, printed as "3,3" with a comma.
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

std::string marksCsv(const MarksTable& table) {
    constexpr const char* kRecordEnd = "\r\n";
    // The header holds the group and student columns, then one column per lesson path in column
    // order; records end with CR LF.
    std::string out =
        "\xEF\xBB\xBF"
        "Группа,Студент";
    for (const MarksColumn& column : table.columns) out += ',' + csvField(utf8(column.path));
    out += kRecordEnd;
    for (const MarksGroup& group : table.groups) {
        for (const MarksRow& row : group.students) {
            out += csvField(utf8(group.name)) + ',' + csvField(utf8(row.student));
            // A missing mark leaves its field empty; marks are digits and need no quoting.
            for (const int mark : row.marks) out += ',' + markText(mark);
            out += kRecordEnd;
        }
    }
    return out;
}

}  // namespace klio::app
