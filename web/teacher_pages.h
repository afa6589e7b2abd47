#pragma once
// The teacher's pages over the register: the groups of every base, and for one group its marks
// as a table, as a chart drawn here as SVG, and as a CSV download. The server lets only a
// signed-in teacher reach them.

#include <string>

#include "app/marks_table.h"
#include "web/pages.h"

namespace klio::web {

class Shelf;

// The sign-in form, with `message` (UTF-8) above it when there is one.
Reply signInPage(int status, const std::string& message);
// Every base offered and its groups, each leading to the group's marks.
Reply teacherHomePage(Shelf& shelf);
// `b` names the base, `g` the group's slot.
Reply groupMarksPage(Shelf& shelf, const Params& params);
Reply groupChart(Shelf& shelf, const Params& params);
Reply groupCsv(Shelf& shelf, const Params& params);

// One group's chart: per lesson a stacked bar of how many students have each mark 2..5 (an
// SVG group of class "lesson"), then per student a bar of the mean (class "student").
std::string marksChartSvg(const app::MarksTable& table, const app::MarksGroup& group);

}  // namespace klio::web
