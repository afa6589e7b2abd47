// The group's chart as SVG: grey shades and the counts written on the bars, so that it reads
// the same on paper as on a screen; no script and no style from elsewhere.

#include <algorithm>
#include <array>

#include "common/codepage.h"
#include "web/html.h"
#include "web/teacher_pages.h"

namespace klio::web {
namespace {

constexpr int kLeft = 40;       // room for the count axis
constexpr int kSlotWidth = 56;  // one lesson's bar and its gap
constexpr int kBarWidth = 34;
constexpr int kBarsHeight = 200;
constexpr int kTop = 40;  // the title and the legend
constexpr int kRowHeight = 22;
constexpr int kNameWidth = 220;
constexpr int kMeanWidth = 300;

// From 2 (darkest) to 5 (lightest); the count is written in a colour that shows on each.
constexpr std::array<const char*, 4> kFill = {"#333333", "#777777", "#b0b0b0", "#e4e4e4"};
constexpr std::array<const char*, 4> kInk = {"#ffffff", "#ffffff", "#000000", "#000000"};

// A name of the base as SVG text: escaped, and the control characters a name may hold in code
// page 866, which XML does not allow at all, shown as "?".
std::string svgText(const std::string& cp866) {
    std::string utf8 = cp::cp866ToUtf8(cp866);
    for (char& c : utf8)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return escape(utf8);
}

std::string num(double value) {
    const long tenths = static_cast<long>(value * 10 + (value < 0 ? -0.5 : 0.5));
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(std::abs(tenths % 10));
    return text;
}

std::string text(double x, double y, const std::string& content, const std::string& extra = {}) {
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"" + extra + ">" + content + "</text>";
}

std::string rect(double x, double y, double w, double h, const char* fill) {
    return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" +
           num(h) + "\" fill=\"" + fill + "\" stroke=\"#000000\" stroke-width=\"0.5\"/>";
}

}  // namespace

std::string marksChartSvg(const app::MarksTable& table, const app::MarksGroup& group) {
    const int lessons = static_cast<int>(table.columns.size());
    const int students = static_cast<int>(group.students.size());
    const int width = std::max(kLeft + lessons * kSlotWidth + 20, kNameWidth + kMeanWidth + 60);
    const int barsBottom = kTop + kBarsHeight;
    const int meansTop = barsBottom + 70;
    const int height = meansTop + 30 + students * kRowHeight + 10;
    const int scale = std::max(1, students);  // the count axis runs up to the group's size

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
           " " + std::to_string(height) +
           "\" font-family=\"DejaVu Sans, Liberation Sans, sans-serif\" font-size=\"12\">\n";
    svg += "<title>" + escape("Оценки группы ") + svgText(group.name) + "</title>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg += text(kLeft, 18, escape("Оценки по урокам (число студентов)"), " font-weight=\"bold\"") +
           "\n";
    // The legend.
    svg += "<g class=\"legend\">";
    for (int m = 0; m < 4; ++m) {
        const int x = kLeft + 280 + m * 50;
        svg += rect(x, 8, 14, 14, kFill[static_cast<std::size_t>(m)]) +
               text(x + 18, 20, std::to_string(m + 2));
    }
    svg += "</g>\n";
    // The count axis: the group's size at the top.
    svg += "<line x1=\"" + std::to_string(kLeft - 4) + "\" y1=\"" + std::to_string(barsBottom) +
           "\" x2=\"" + std::to_string(kLeft + lessons * kSlotWidth) + "\" y2=\"" +
           std::to_string(barsBottom) + "\" stroke=\"#000000\"/>\n";
    svg += text(kLeft - 8, barsBottom + 4, "0", " text-anchor=\"end\"") +
           text(kLeft - 8, kTop + 4, std::to_string(scale), " text-anchor=\"end\"") + "\n";

    for (int c = 0; c < lessons; ++c) {
        const auto& column = table.columns[static_cast<std::size_t>(c)];
        const auto counts = app::markCounts(app::columnMarks(group, static_cast<std::size_t>(c)));
        const double x = kLeft + c * kSlotWidth + (kSlotWidth - kBarWidth) / 2.0;
        svg += "<g class=\"lesson\"><title>" + svgText(column.path) + "</title>";
        double y = barsBottom;
        for (std::size_t m = 0; m < counts.size(); ++m) {
            if (counts[m] == 0) continue;
            const double h = static_cast<double>(kBarsHeight) * counts[m] / scale;
            y -= h;
            svg += rect(x, y, kBarWidth, h, kFill[m]);
            if (h >= 12)
                svg += text(x + kBarWidth / 2.0, y + h / 2 + 4, std::to_string(counts[m]),
                            std::string(" text-anchor=\"middle\" fill=\"") + kInk[m] + "\"");
        }
        svg += text(x + kBarWidth / 2.0, barsBottom + 16, escape(column.label),
                    " text-anchor=\"middle\"");
        svg += "</g>\n";
    }

    svg += text(kLeft, meansTop, escape("Средний балл студентов"), " font-weight=\"bold\"") + "\n";
    for (int s = 0; s < students; ++s) {
        const auto& row = group.students[static_cast<std::size_t>(s)];
        const auto mean = app::meanMark(row.marks);
        const double y = meansTop + 14 + s * kRowHeight;
        svg += "<g class=\"student\">";
        svg += text(kNameWidth - 8, y + 14, svgText(row.student), " text-anchor=\"end\"");
        if (mean) {
            const double w = kMeanWidth * *mean / 5.0;
            svg += rect(kNameWidth, y + 2, w, kRowHeight - 6, kFill[2]);
            svg += text(kNameWidth + w + 6, y + 14, app::meanText(mean));
        } else {
            svg += text(kNameWidth + 6, y + 14, escape("нет оценок"));
        }
        svg += "</g>\n";
    }
    return svg + "</svg>\n";
}

}  // namespace klio::web
