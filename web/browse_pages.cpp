// The pages a student finds his way with, and the progress report.

#include <optional>

#include "app/knowledge_base.h"
#include "app/selection.h"
#include "app/study.h"
#include "web/form_input.h"
#include "web/pages.h"
#include "web/served_base.h"
#include "web/web_run.h"

namespace klio::web {

// Builds an error page with the given HTTP status: one alert paragraph and a link to carry on. The
// text, link and link title are all HTML-escaped.
Reply refusal(int status, std::string title, std::string text, Crumb onwards) {
    Reply reply;
    reply.status = status;
    reply.page.title = std::move(title);
    reply.page.body = "<p class=\"notice\" role=\"alert\">" + escape(text) + "</p>\n<p><a href=\"" +
                      escape(onwards.href) + "\">" + escape(onwards.title) + "</a></p>\n";
    return reply;
}

// Writes one alert paragraph per notice; an empty list gives an empty string.
std::string noticesHtml(const std::vector<Notice>& notices) {
    std::string html;
    for (const Notice& notice : notices)
        html += "<p class=\"notice\" role=\"alert\">" + escape(notice.winText) + "</p>\n";
    return html;
}

const std::string* param(const Params& params, const std::string& name) {
    // A parameter that appears twice counts as missing, the same as one that is absent, so callers
    // refuse it with a 400.
    if (params.count(name) != 1) return nullptr;
    return &params.find(name)->second;
}

namespace {

constexpr const char* kNoBaseTitle = "Нет такой базы знаний";

Reply badRequest() {
    return refusal(400, "Неверный запрос",
                   "В запросе нет нужного кода или код вне допустимых пределов.");
}

// One knowledge base opened for one request, in the desktop edition's code page.
class BaseView {
  public:
    // The state, notice log and refresh members are declared before kb_ and so are built before it
    // is given references to them; selection_ comes after kb_ for the same reason.
    BaseView(kb::Env& env, kb::Directory dir)
        : kb_(app::Edition::Desktop, notices_, refresh_, state_, env, std::move(dir)),
          selection_(kb_, 0) {}

    app::KnowledgeBase& kb() { return kb_; }
    ProgramState& state() { return state_; }
    app::Selection& selection() { return selection_; }
    std::string utf8(const std::string& memory) const { return kb_.codec().toUtf8(memory); }
    std::vector<Notice> notices() { return notices_.take(); }

    // The names of the level's slots under `chosen` (the levels above it).
    std::vector<std::string> names(Level level, CatalogueCode chosen) {
        // currentCode is set before the selection is asked, so the names returned are those below
        // `chosen`.
        state_.currentCode = chosen;
        return selection_.names(level);
    }

  private:
    ProgramState state_;
    NoticeLog notices_;
    NoRefresh refresh_;
    app::KnowledgeBase kb_;
    app::Selection selection_;
};

// Where in a knowledge base a request points: the base, then as many of subject, topic and
// lesson as it names, each an existing node.
struct Place {
    // kNone marks a level the request did not name. After a successful readPlace, base is never
    // null and the named levels form an unbroken run from subject downwards.
    ServedBase* base = nullptr;
    int subject = code::kNone;
    int topic = code::kNone;
    int lesson = code::kNone;
    CatalogueCode code() const { return code::make(subject, topic, lesson); }
    // The base key is URL-encoded and each named level adds one pair; subject 2 and topic 5 of
    // base "k" give "b=k&s=2&t=5".
    std::string query() const {
        std::string q = "b=" + urlEncode(base->key());
        if (subject != code::kNone) q += "&s=" + std::to_string(subject);
        if (topic != code::kNone) q += "&t=" + std::to_string(topic);
        if (lesson != code::kNone) q += "&l=" + std::to_string(lesson);
        return q;
    }
};

// Reads b, and then s, t, l as deep as `depth` (0: the base only, 3: down to the lesson)
// asks; nullopt with the refusal in `why` for anything missing, malformed or out of range.
std::optional<Place> readPlace(Shelf& shelf, const Params& params, int depth, Reply& why) {
    Place place;
    // The base comes first: a missing b gives 400, while an unknown key gives 404.
    const std::string* key = param(params, "b");
    if (!key) {
        why = badRequest();
        return std::nullopt;
    }
    place.base = shelf.find(*key);
    if (!place.base) {
        why = refusal(404, kNoBaseTitle, "Такой базы знаний здесь нет.");
        return std::nullopt;
    }
    const char* names[] = {"s", "t", "l"};
    int* slots[] = {&place.subject, &place.topic, &place.lesson};
    // Exactly `depth` levels are read, in the order subject, topic, lesson; parameters for deeper
    // levels are ignored.
    for (int level = 0; level < depth; ++level) {
        const std::string* text = param(params, names[level]);
        // Subjects have their own slot count and the lower levels share kSlots, so the highest
        // valid slot differs by level.
        const int max = (level == 0 ? kSubjectSlots : kSlots) - 1;
        // A missing parameter and one that does not parse within 0..max both end in the same 400.
        const auto slot = text ? parseSlot(*text, max) : std::nullopt;
        if (!slot) {
            why = badRequest();
            return std::nullopt;
        }
        *slots[level] = *slot;
    }
    return place;
}

// Whether every node the place names exists in the catalogue; refuses with 404 otherwise.
bool placeExists(BaseView& view, const Place& place, Reply& why) {
    const Level levels[] = {Level::Subject, Level::Topic, Level::Lesson};
    const int slots[] = {place.subject, place.topic, place.lesson};
    CatalogueCode above = kNoCode;
    // The walk stops at the first level the place does not name. For subject 2 and topic 5, it
    // checks slot 2 of the subject names under kNoCode, then slot 5 of the topic names under that
    // subject's code.
    for (int i = 0; i < 3 && slots[i] != code::kNone; ++i) {
        const auto names = view.names(levels[i], above);
        if (isBlankName(names[static_cast<std::size_t>(slots[i])])) {
            why = refusal(404, "Нет такого раздела",
                          "В этой базе знаний нет того, что указано в запросе.");
            return false;
        }
        // `above` gains one level per step, so the next level's names are read under the node just
        // checked.
        above = static_cast<CatalogueCode>(withSlotIn(levels[i], above, slots[i]));
    }
    return true;
}

std::vector<Crumb> crumbsTo(BaseView& view, const Place& place) {
    // The first crumb is always the base. `step` gains one level at a time, so each later crumb
    // links to the page of that level alone.
    std::vector<Crumb> crumbs{{place.base->title(), "/base?b=" + urlEncode(place.base->key())}};
    Place step{place.base};
    Catalogue& catalogue = view.kb().catalogue();
    if (place.subject != code::kNone) {
        step.subject = place.subject;
        crumbs.push_back(
            {view.utf8(catalogue.subjectName(step.code())), "/subject?" + step.query()});
    }
    if (place.topic != code::kNone) {
        step.topic = place.topic;
        crumbs.push_back({view.utf8(catalogue.topicName(step.code())), "/topic?" + step.query()});
    }
    if (place.lesson != code::kNone) {
        step.lesson = place.lesson;
        crumbs.push_back({view.utf8(catalogue.lessonName(step.code())), "/lesson?" + step.query()});
    }
    return crumbs;
}

std::string choiceList(const std::vector<std::pair<std::string, std::string>>& items,
                       const std::string& empty) {
    // With no items, only the `empty` text is shown, in a paragraph of its own.
    if (items.empty()) return "<p>" + escape(empty) + "</p>\n";
    std::string html = "<ul class=\"choices\">\n";
    for (const auto& [title, href] : items)
        html += "<li><a href=\"" + escape(href) + "\">" + escape(title) + "</a></li>\n";
    return html + "</ul>\n";
}

// The named children of `place` at `child`, each with the link `hrefOf` makes from its place.
template <typename HrefOf>
std::vector<std::pair<std::string, std::string>> childLinks(BaseView& view, const Place& place,
                                                            Level child, const HrefOf& hrefOf) {
    std::vector<std::pair<std::string, std::string>> items;
    const auto names = view.names(child, place.code());
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
        // Blank slots are skipped, but slot numbers are kept, so the links point at the real slot
        // positions.
        if (isBlankName(names[slot])) continue;
        Place next = place;
        (child == Level::Subject ? next.subject
         : child == Level::Topic ? next.topic
                                 : next.lesson) = static_cast<int>(slot);
        items.push_back({view.utf8(names[slot]), hrefOf(next)});
    }
    return items;
}

// Used when the base's files could not be opened; this reports 503, as a temporary failure.
Reply unreachable(const Place& place) {
    return refusal(
        503, "База знаний недоступна",
        "Файлы базы знаний «" + place.base->title() + "» сейчас нельзя открыть. Попробуйте позже.");
}

// The children of the place's deepest level, as a page of links.
Reply levelPage(Shelf& shelf, const Params& params, int depth, Level child, const char* target,
                const std::string& empty) {
    Reply reply;
    // A refusal from readPlace is already in `reply` and is returned as it is.
    const auto place = readPlace(shelf, params, depth, reply);
    if (!place) return reply;
    // `with` reports whether it could open the base at all. A 404 from placeExists inside the
    // lambda still counts as used and keeps its refusal.
    const bool used = place->base->with([&](kb::Directory dir) {
        BaseView view(place->base->env(), std::move(dir));
        if (!placeExists(view, *place, reply)) return;
        const auto items = childLinks(view, *place, child, [&](const Place& next) {
            return std::string(target) + "?" + next.query();
        });
        reply.page.crumbs = crumbsTo(view, *place);
        // The deepest crumb becomes the page title and is dropped from the trail, so the trail
        // ends at the parent level. On the base page the trail is empty.
        reply.page.title = reply.page.crumbs.back().title;
        reply.page.crumbs.pop_back();
        reply.page.body = choiceList(items, empty);
        // Only the base page, which lists subjects, links to the report for the whole base.
        if (child == Level::Subject)
            reply.page.body += "<p><a href=\"/report?b=" + urlEncode(place->base->key()) +
                               "\">Журнал успеваемости</a></p>\n";
        reply.page.body += noticesHtml(view.notices());
    });
    return used ? reply : unreachable(*place);
}

}  // namespace

Reply basesPage(Shelf& shelf) {
    std::vector<std::pair<std::string, std::string>> items;
    for (const Shelf::Offer& offer : shelf.offers())
        items.push_back({offer.title, "/base?b=" + urlEncode(offer.key)});
    Reply reply;
    reply.page.title = "Базы знаний";
    reply.page.body = choiceList(items, "Здесь нет ни одной базы знаний.") +
                      "<p class=\"teacher\"><a href=\"/teacher\">Учителю</a></p>\n";
    return reply;
}

Reply subjectsPage(Shelf& shelf, const Params& params) {
    // `depth` is how many levels the request must name, and `child` is the level listed below
    // them.
    return levelPage(shelf, params, 0, Level::Subject, "/subject",
                     "В этой базе знаний пока нет предметов.");
}

Reply topicsPage(Shelf& shelf, const Params& params) {
    return levelPage(shelf, params, 1, Level::Topic, "/topic", "В этом предмете пока нет тем.");
}

Reply lessonsPage(Shelf& shelf, const Params& params) {
    return levelPage(shelf, params, 2, Level::Lesson, "/lesson", "В этой теме пока нет уроков.");
}

Reply lessonPage(Shelf& shelf, const Params& params) {
    Reply reply;
    // A lesson page needs all three levels, so readPlace demands s, t and l.
    const auto place = readPlace(shelf, params, 3, reply);
    if (!place) return reply;
    const bool used = place->base->with([&](kb::Directory dir) {
        BaseView view(place->base->env(), std::move(dir));
        if (!placeExists(view, *place, reply)) return;
        reply.page.crumbs = crumbsTo(view, *place);
        reply.page.title = reply.page.crumbs.back().title;
        reply.page.crumbs.pop_back();
        std::string& body = reply.page.body;
        const app::StudyPlan plan = app::planStudy(view.kb(), place->code());
        // The lesson text is looked up only when the study plan raises no refusal. Either a
        // refusal or missing text shows the not-ready notice instead of the text.
        const auto text = plan.refusal == app::StudyPlan::Refusal::None
                              ? view.kb().lessonStore().lessonText(place->code())
                              : std::nullopt;
        if (!text) {
            body +=
                "<p class=\"notice\" role=\"status\">Этот урок пока не готов к встрече с "
                "Вами</p>\n";
        } else {
            body += "<pre class=\"text\">";
            // Each stored line is converted to UTF-8 and then escaped inside the pre block.
            for (const std::string& line : text->lines()) body += escape(view.utf8(line)) + "\n";
            body += "</pre>\n";
        }
        // The same hidden fields carry the place into both forms; only the mode field differs
        // between them.
        const std::string hidden =
            "<input type=\"hidden\" name=\"b\" value=\"" + escape(place->base->key()) +
            "\"><input type=\"hidden\" name=\"s\" value=\"" + std::to_string(place->subject) +
            "\"><input type=\"hidden\" name=\"t\" value=\"" + std::to_string(place->topic) +
            "\"><input type=\"hidden\" name=\"l\" value=\"" + std::to_string(place->lesson) + "\">";
        body += "<div class=\"actions\">\n<form method=\"post\" action=\"/run/start\">" + hidden +
                "<input type=\"hidden\" name=\"mode\" value=\"self\"><button "
                "type=\"submit\">Самотест</button></form>\n"
                "<form method=\"post\" action=\"/run/start\">" +
                hidden +
                "<input type=\"hidden\" name=\"mode\" value=\"rating\"><button "
                "type=\"submit\">Рейтинг</button></form>\n</div>\n";
        body += "<p><a href=\"" + escape("/report?" + place->query()) +
                "\">Журнал успеваемости</a></p>\n";
        body += noticesHtml(view.notices());
    });
    return used ? reply : unreachable(*place);
}

namespace {

// One line of the progress report split for a table row: the level, the name, the mark.
struct ReportRow {
    std::string kind;
    std::string name;
    std::string mark;
};

std::string trimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The report's lines are "Level   : name - mark" with the name padded; the label is ten
// characters wide (one byte each in the in-memory code page). A subject or topic line carries
// no mark where it only names the place of a lesson or topic reported below it.
ReportRow splitLine(const std::string& line, bool marked) {
    constexpr std::size_t kLabel = 10;
    ReportRow row;
    // The level label is taken from the first eight bytes and trimmed, and the name starts at byte
    // ten, after the label and its separator.
    row.kind = trimRight(line.substr(0, std::min(line.size(), kLabel - 2)));
    std::string rest = line.size() > kLabel ? line.substr(kLabel) : std::string();
    // The mark is the single character after a trailing " - ". For rest "Algebra   - 5" (13 bytes)
    // the compare at 9 matches, the mark is "5", and rest is cut to 9 bytes and then trimmed to
    // "Algebra".
    if (marked && rest.size() >= 4 && rest.compare(rest.size() - 4, 3, " - ") == 0) {
        row.mark = rest.substr(rest.size() - 1);
        rest.resize(rest.size() - 4);
    }
    row.name = trimRight(rest);
    return row;
}

// Collects the slot numbers of the non-blank names, in ascending order.
std::vector<int> filledSlots(const std::vector<std::string>& names) {
    std::vector<int> slots;
    for (std::size_t slot = 0; slot < names.size(); ++slot)
        if (!isBlankName(names[slot])) slots.push_back(static_cast<int>(slot));
    return slots;
}

// One student's progress report for the place, as a table whose caption is the report's
// header line; nothing when the report is refused (the refusal is among the notices).
std::string reportTable(BaseView& view, const Place& place, StudentCode pupil) {
    ProgramState& state = view.state();
    // The student and code are put into the program state before asking for the report, which is
    // read from that state.
    state.currentStudent = pupil;
    state.currentCode = place.code();
    const auto lines = view.selection().report();
    // An empty vector or a missing report gives no table; any refusal has been logged among the
    // notices.
    if (!lines || lines->empty()) return {};
    const bool lessonForm = place.lesson != code::kNone;
    const bool topicForm = !lessonForm && place.topic != code::kNone;
    std::string html = "<table class=\"report\">\n<caption>" + escape(view.utf8(lines->front())) +
                       "</caption>\n<thead><tr><th scope=\"col\">Раздел</th><th "
                       "scope=\"col\">Название</th><th scope=\"col\">Оценка</th></tr></thead>\n"
                       "<tbody>\n";
    // The labels are converted into the in-memory code page, so they can be compared with the raw
    // report lines.
    const std::string subjectLabel = view.kb().codec().fromUtf8("Предмет");
    const std::string topicLabel = view.kb().codec().fromUtf8("Тема");
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const std::string& line = (*lines)[i];
        if (line.empty()) continue;
        const bool subject = line.starts_with(subjectLabel);
        const bool topic = line.starts_with(topicLabel);
        // When the report is for a lesson, subject and topic lines carry no mark, and when it is
        // for a topic, subject lines carry none. Only on those lines is no mark split off.
        const bool marked = !(lessonForm && (subject || topic)) && !(topicForm && subject);
        const ReportRow row = splitLine(line, marked);
        html += std::string(subject ? "<tr class=\"subject\">" : "<tr>") + "<td>" +
                escape(view.utf8(row.kind)) + "</td><td>" + escape(view.utf8(row.name)) +
                "</td><td class=\"markcell\">" + escape(row.mark) + "</td></tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

}  // namespace

Reply reportPage(Shelf& shelf, const Params& params) {
    Reply reply;
    // The deepest level present decides the depth; with l given, readPlace also demands s and t.
    const int depth = param(params, "l") ? 3 : param(params, "t") ? 2 : param(params, "s") ? 1 : 0;
    const auto place = readPlace(shelf, params, depth, reply);
    if (!place) return reply;
    std::optional<int> group, pupil;
    // g and st are optional, but st needs g, and all=1 needs g and rules out st. Any breach of
    // these rules gives 400 before the base is opened.
    if (const std::string* g = param(params, "g")) {
        group = parseSlot(*g, kSlots - 1);
        if (!group) return badRequest();
    }
    if (const std::string* st = param(params, "st")) {
        pupil = parseSlot(*st, kSlots - 1);
        if (!pupil || !group) return badRequest();
    }
    bool wholeGroup = false;
    if (const std::string* all = param(params, "all")) {
        if (*all != "1" || !group || pupil) return badRequest();
        wholeGroup = true;
    }
    const bool used = place->base->with([&](kb::Directory dir) {
        BaseView view(place->base->env(), std::move(dir));
        if (!placeExists(view, *place, reply)) return;
        reply.page.crumbs = crumbsTo(view, *place);
        reply.page.title = "Журнал успеваемости";
        std::string& body = reply.page.body;
        std::string query = place->query();
        const auto groups = view.selection().names(Level::Group);
        // With no group chosen, the page lists the groups as links that carry the place on.
        if (!group) {
            std::vector<std::pair<std::string, std::string>> items;
            for (std::size_t g = 0; g < groups.size(); ++g)
                if (!isBlankName(groups[g]))
                    items.push_back(
                        {view.utf8(groups[g]), "/report?" + query + "&g=" + std::to_string(g)});
            body += "<h2>Группа</h2>\n" + choiceList(items, "В журнале пока нет групп.");
            return;
        }
        // The group slot has passed parseSlot and is used as an index; a blank name there means no
        // such group, which gives 404.
        if (isBlankName(groups[static_cast<std::size_t>(*group)])) {
            reply = refusal(404, "Нет такой группы", "В журнале нет такой группы.");
            return;
        }
        // The group slot is set before the student names are asked for, so the names are those of
        // that group.
        view.selection().setSlot(Level::Group, *group);
        query += "&g=" + std::to_string(*group);
        const auto pupils = view.selection().names(Level::Student);
        if (!pupil && !wholeGroup) {
            std::vector<std::pair<std::string, std::string>> items;
            for (std::size_t s = 0; s < pupils.size(); ++s)
                if (!isBlankName(pupils[s]))
                    items.push_back(
                        {view.utf8(pupils[s]), "/report?" + query + "&st=" + std::to_string(s)});
            body += "<h2>" + escape(view.utf8(groups[static_cast<std::size_t>(*group)])) +
                    "</h2>\n" + choiceList(items, "В этой группе пока нет студентов.");
            // The whole-group link is offered only when the group has at least one student.
            if (!items.empty())
                body += "<p><a href=\"" + escape("/report?" + query + "&all=1") +
                        "\">Вся группа</a></p>\n";
            return;
        }
        if (pupil && isBlankName(pupils[static_cast<std::size_t>(*pupil)])) {
            reply = refusal(404, "Нет такого студента", "В этой группе нет такого студента.");
            return;
        }
        // A whole-group report lists one table per non-blank student slot; otherwise there is the
        // single chosen student.
        const std::vector<int> reported =
            wholeGroup ? filledSlots(pupils) : std::vector<int>{*pupil};
        query += wholeGroup ? "&all=1" : "&st=" + std::to_string(*pupil);
        for (const int slot : reported)
            body += reportTable(view, *place, student::make(*group, slot));
        body += noticesHtml(view.notices());
        // Deeper parts of the base to report on.
        if (place->lesson == code::kNone) {
            // The links go one level below the deepest named level; a lesson has no deeper level,
            // so it gets none.
            const Level child = place->subject == code::kNone ? Level::Subject
                                : place->topic == code::kNone ? Level::Topic
                                                              : Level::Lesson;
            const auto items = childLinks(view, *place, child, [&](const Place& next) {
                // The group and student part of `query` is kept after the child's place. With
                // place "b=k&s=2" and query "b=k&s=2&g=1&st=3", the suffix "&g=1&st=3" is added to
                // "b=k&s=2&t=5".
                return "/report?" + next.query() + query.substr(place->query().size());
            });
            if (!items.empty()) body += "<h2>Подробнее</h2>\n" + choiceList(items, "");
        }
    });
    return used ? reply : unreachable(*place);
}

}  // namespace klio::web
