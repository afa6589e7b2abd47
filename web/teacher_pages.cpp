/*
 * Every teacher page begins by reading a base's catalogue and register into a MarksTable through
 * readMarks. Group pages go through readGroup, which checks the b and g parameters, finds the base
 * on the shelf and keeps only the group asked for. A failure comes back as a ready refusal Reply,
 * which the caller returns unchanged. Text from the base is cp866, so it passes through utf8 and
 * then escape before it reaches HTML. The group's table, chart and CSV all share one query built
 * by groupQuery.
 */
#include "web/teacher_pages.h"

#include <optional>

#include "common/codepage.h"
#include "kb/catalogue.h"
#include "kb/env.h"
#include "kb/file_names.h"
#include "register/register.h"
#include "web/form_input.h"
#include "web/html.h"
#include "web/served_base.h"

namespace klio::web {
namespace {

using app::MarksGroup;
using app::MarksTable;

std::string utf8(const std::string& cp866) {
    return cp::cp866ToUtf8(cp866);
}

const Crumb kTeacherHome{"Учителю", "/teacher"};

constexpr const char* kSignOut =
    "<form method=\"post\" action=\"/teacher/signout\">"
    "<p><button type=\"submit\">Выйти</button></p></form>\n";

// The catalogue and the register of the base, read once into a table; none, with the reason
// in `why`, when they cannot be read.
std::optional<MarksTable> readMarks(ServedBase& base, Reply& why) {
    std::optional<MarksTable> table;
    // Both files are read inside base.with. When with reports the base unused, or either read
    // fails, table stays empty and the 503 refusal below is chosen.
    const bool used = base.with([&](kb::Directory dir) {
        kb::Env& env = base.env();
        const auto catalogue = kb::readFile(env, dir, kb::kCatalogueFile, Catalogue::kFileSize);
        const auto journal = kb::readFile(env, dir, kb::kRegisterFile, Register::kFileSize);
        if (!catalogue.read() || !journal.read()) return;
        table = app::buildMarksTable(CatalogueImage(catalogue.bytes), RegisterImage(journal.bytes));
    });
    if (!used || !table)
        why = refusal(503, "База знаний недоступна",
                      "Файлы базы знаний «" + base.title() +
                          "» сейчас нельзя прочитать. "
                          "Попробуйте позже.",
                      kTeacherHome);
    return table;
}

struct GroupMarks {
    ServedBase* base = nullptr;
    MarksTable table;  // holding only the group asked for
};

std::optional<GroupMarks> readGroup(Shelf& shelf, const Params& params, Reply& why) {
    const std::string* key = param(params, "b");
    const std::string* g = param(params, "g");
    // The slot must parse within 0..kSlots-1 of the register; a missing or bad g, like a missing
    // b, gives a 400.
    const auto slot = g ? parseSlot(*g, Register::kSlots - 1) : std::nullopt;
    if (!key || !slot) {
        why =
            refusal(400, "Неверный запрос", "В запросе нет базы знаний или группы.", kTeacherHome);
        return std::nullopt;
    }
    ServedBase* base = shelf.find(*key);
    if (!base) {
        why = refusal(404, "Нет такой базы знаний", "Здесь нет такой базы знаний.", kTeacherHome);
        return std::nullopt;
    }
    auto table = readMarks(*base, why);
    if (!table) return std::nullopt;
    // After this filter the group asked for is groups[0], which every later page relies on. A slot
    // with no group leaves the list empty and gives a 404.
    std::erase_if(table->groups, [&](const MarksGroup& group) { return group.slot != *slot; });
    if (table->groups.empty()) {
        why = refusal(404, "Нет такой группы", "В журнале нет такой группы.", kTeacherHome);
        return std::nullopt;
    }
    return GroupMarks{base, std::move(*table)};
}

std::string groupQuery(const GroupMarks& marks) {
    return "b=" + urlEncode(marks.base->key()) + "&g=" + std::to_string(marks.table.groups[0].slot);
}

std::string markCell(int mark) {
    return mark == MarksTable::kNoMark ? std::string() : std::to_string(mark);
}

// Header rows: subjects over their topics over their lessons, each spanning its lessons.
std::string headerRows(const MarksTable& table) {
    // The code relies on equal subjects, and within them equal topics, sitting next to each other
    // in the columns: each header cell spans one run. For subjects A, A, B with topics x, y, z,
    // the first row gets A over two columns and B over one, and the second row gets x, y and z
    // over one each. A topic run never crosses the end of its subject.
    std::string subjects = "<tr><th rowspan=\"3\" scope=\"col\">Студент</th>";
    std::string topics = "<tr>";
    std::string lessons = "<tr>";
    const auto& columns = table.columns;
    for (std::size_t c = 0; c < columns.size();) {
        std::size_t end = c;
        while (end < columns.size() && columns[end].subject == columns[c].subject) ++end;
        subjects += "<th scope=\"colgroup\" colspan=\"" + std::to_string(end - c) + "\">" +
                    escape(utf8(columns[c].subjectName)) + "</th>";
        for (std::size_t t = c; t < end;) {
            std::size_t tEnd = t;
            while (tEnd < end && columns[tEnd].topic == columns[t].topic) ++tEnd;
            topics += "<th scope=\"colgroup\" colspan=\"" + std::to_string(tEnd - t) + "\">" +
                      escape(utf8(columns[t].topicName)) + "</th>";
            t = tEnd;
        }
        c = end;
    }
    for (const auto& column : columns)
        lessons += "<th scope=\"col\" title=\"" + escape(column.label) + "\">" +
                   escape(utf8(column.lessonName)) + "</th>";
    // The student and mean headers span all three rows, so each body row has one cell before the
    // lessons and one after them.
    subjects += "<th rowspan=\"3\" scope=\"col\">Средний балл</th></tr>\n";
    return subjects + topics + "</tr>\n" + lessons + "</tr>\n";
}

std::string marksTableHtml(const MarksTable& table) {
    const MarksGroup& group = table.groups[0];
    std::string html = "<div class=\"wide\"><table class=\"marks\">\n<caption>" +
                       escape(utf8(group.name)) + "</caption>\n<thead>\n" + headerRows(table) +
                       "</thead>\n<tbody>\n";
    for (const auto& row : group.students) {
        html += "<tr><th scope=\"row\">" + escape(utf8(row.student)) + "</th>";
        // Marks follow the column order of the header, and kNoMark prints as an empty cell.
        for (const int mark : row.marks) html += "<td>" + markCell(mark) + "</td>";
        html += "<td class=\"mean\">" + app::meanText(app::meanMark(row.marks)) + "</td></tr>\n";
    }
    html += "</tbody>\n<tfoot>\n<tr><th scope=\"row\">Средний балл</th>";
    // The footer's mean for each lesson uses the same meanMark as each student's row mean, fed
    // with the group's marks in that column.
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        html += "<td class=\"mean\">" + app::meanText(app::meanMark(app::columnMarks(group, c))) +
                "</td>";
    // The empty cell sits under the mean column, so the footer lines up with the header.
    return html + "<td></td></tr>\n</tfoot>\n</table></div>\n";
}

}  // namespace

Reply signInPage(int status, const std::string& message) {
    Reply reply;
    reply.status = status;
    reply.page.title = "Вход для учителя";
    std::string& body = reply.page.body;
    if (!message.empty())
        body += "<p class=\"notice\" role=\"alert\">" + escape(message) + "</p>\n";
    body +=
        "<form method=\"post\" action=\"/teacher/signin\">\n"
        "<p><label for=\"password\">Пароль разработчика</label></p>\n"
        "<p><input type=\"password\" id=\"password\" name=\"password\" "
        "autocomplete=\"current-password\" required autofocus></p>\n"
        "<p><button type=\"submit\">Войти</button></p>\n</form>\n";
    return reply;
}

Reply teacherHomePage(Shelf& shelf) {
    Reply reply;
    reply.page.title = "Учителю";
    std::string& body = reply.page.body;
    // An offer whose base the shelf no longer finds is skipped. An unreadable base gets a notice
    // while the rest of the page goes on, and its refusal in why is dropped.
    for (const Shelf::Offer& offer : shelf.offers()) {
        ServedBase* base = shelf.find(offer.key);
        if (!base) continue;
        body += "<h2>" + escape(offer.title) + "</h2>\n";
        Reply why;
        const auto table = readMarks(*base, why);
        if (!table) {
            body += "<p class=\"notice\">Файлы этой базы знаний сейчас нельзя прочитать.</p>\n";
            continue;
        }
        if (table->groups.empty()) {
            body += "<p>В журнале пока нет групп.</p>\n";
            continue;
        }
        body += "<ul class=\"choices\">\n";
        for (const MarksGroup& group : table->groups)
            body += "<li><a href=\"" +
                    escape("/teacher/group?b=" + urlEncode(offer.key) +
                           "&g=" + std::to_string(group.slot)) +
                    "\">" + escape(utf8(group.name)) + "</a></li>\n";
        body += "</ul>\n";
    }
    // The body is empty here only when no offer added a heading.
    if (body.empty()) body = "<p>Здесь нет ни одной базы знаний.</p>\n";
    body += kSignOut;
    return reply;
}

Reply groupMarksPage(Shelf& shelf, const Params& params) {
    Reply reply;
    const auto marks = readGroup(shelf, params, reply);
    if (!marks) return reply;
    const MarksGroup& group = marks->table.groups[0];
    reply.page.title = "Успеваемость: " + utf8(group.name);
    reply.page.crumbs = {kTeacherHome};
    std::string& body = reply.page.body;
    // Having no students is reported before having no lessons, and the table is drawn only when
    // both exist.
    if (group.students.empty()) {
        body += "<p>В этой группе пока нет студентов.</p>\n";
    } else if (marks->table.columns.empty()) {
        body += "<p>В базе знаний нет уроков.</p>\n";
    } else {
        body += marksTableHtml(marks->table);
        body += "<p>Пустая клетка: по уроку нет тестов, оценку ставить не по чему.</p>\n";
    }
    const std::string query = groupQuery(*marks);
    // The CSV and chart links carry the same query, so they show the same base and group as this
    // page.
    body += "<p><a href=\"" + escape("/teacher/marks.csv?" + query) +
            "\" download>Скачать таблицу (CSV)</a></p>\n";
    body += "<h2>Диаграмма</h2>\n<p><img class=\"chart\" src=\"" +
            escape("/teacher/chart.svg?" + query) + "\" alt=\"Оценки группы " +
            escape(utf8(group.name)) + " по урокам и средний балл каждого студента\"></p>\n";
    body += kSignOut;
    return reply;
}

Reply groupChart(Shelf& shelf, const Params& params) {
    Reply reply;
    const auto marks = readGroup(shelf, params, reply);
    if (!marks) return reply;
    reply.contentType = "image/svg+xml; charset=utf-8";
    // The SVG goes out as the reply's fileBody under the content type set above; page is left
    // unset.
    reply.fileBody = marksChartSvg(marks->table, marks->table.groups[0]);
    return reply;
}

Reply groupCsv(Shelf& shelf, const Params& params) {
    Reply reply;
    const auto marks = readGroup(shelf, params, reply);
    if (!marks) return reply;
    reply.contentType = "text/csv; charset=utf-8; header=present";
    reply.fileBody = app::marksCsv(marks->table);
    // Slots count from 0 in the register and the file name counts from 1: slot 0 downloads as
    // marks-1.csv.
    reply.fileName = "marks-" + std::to_string(marks->table.groups[0].slot + 1) + ".csv";
    return reply;
}

}  // namespace klio::web
