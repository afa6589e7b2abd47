/*
 * Builds the replies of a test run kept in a browser session: start makes a WebRun for one lesson
 * and stores it in the session, show renders the page of the run's current step, and act applies
 * one posted form to the run. All three lock the session's mutex before touching its run and do
 * their work inside the base's with(), so nothing runs and a 503 is given when the knowledge base
 * files cannot be used. Every form on these pages carries the run's token as a hidden field, and
 * act compares it before any change. A successful start or act answers with a 303 to /run, so the
 * browser then loads the step page through show.
 */
#include "web/run_pages.h"

#include <mutex>

#include "app/attempt.h"
#include "web/form_input.h"
#include "web/served_base.h"
#include "web/web_run.h"

namespace klio::web {
namespace {

// The one path of the run's pages: GET shows the current step, POST acts on it, and every redirect
// and back-link of a refusal here leads to it.
constexpr const char* kRunPath = "/run";
constexpr const char* kAnswerLabel =
    "ОТВЕT";  // its last letter is a Latin T, as the editions show it

// Shared by show and act, both for a request with no session and for a session that holds no run.
Reply noRun() {
    return refusal(404, "Тестирование не начато",
                   "Тестирование не начато или прервано: прошёл час без ответа, или сервер "
                   "перезапущен. Начните его снова со страницы урока.");
}

// Given when with() refuses the base, that is when its catalogue or register is no longer a plain
// file or its directory handle cannot be duplicated; the run is left as it was.
Reply unavailable() {
    return refusal(503, "База знаний недоступна",
                   "Файлы базы знаний сейчас нельзя открыть. Попробуйте позже.");
}

// A 303 makes the browser follow with a GET, so reloading the page after a post does not send the
// form a second time.
Reply redirectToRun() {
    Reply reply;
    reply.status = 303;
    reply.redirect = kRunPath;
    return reply;
}

// The token act requires back unchanged; a form built before the token changed is refused with
// 409.
std::string tokenField(const WebRun& run) {
    return "<input type=\"hidden\" name=\"token\" value=\"" + run.token() + "\">";
}

// Each stored line is converted from the base's code page to UTF-8 and escaped, one line per
// newline; an empty array still gives an empty pre element.
std::string linesHtml(WebRun& run, const TStringArray& lines) {
    std::string html = "<pre class=\"text\">";
    for (const std::string& line : lines.lines())
        html += escape(run.kb().codec().toUtf8(line)) + "\n";
    return html + "</pre>\n";
}

// One submit button per non-blank name, whose value is the name's index in `names`, not its place
// among the shown buttons: for {"A", "", "C"} the buttons carry 0 and 2, so chooseGroup or
// chooseStudent gets the slot as stored. `field` is both the hidden action and the name of the
// button parameter that act reads back through slotOf.
std::string choiceButtons(WebRun& run, const std::vector<std::string>& names, const char* field,
                          const std::string& empty) {
    std::string items;
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
        if (isBlankName(names[slot])) continue;
        items += "<li><button type=\"submit\" name=\"" + std::string(field) + "\" value=\"" +
                 std::to_string(slot) + "\">" + escape(run.kb().codec().toUtf8(names[slot])) +
                 "</button></li>\n";
    }
    // When every name is blank there is no form at all, only the `empty` text.
    if (items.empty()) return "<p>" + escape(empty) + "</p>\n";
    return "<form method=\"post\" action=\"/run\">" + tokenField(run) +
           "<input type=\"hidden\" name=\"action\" value=\"" + field +
           "\">\n<ul class=\"choices\">\n" + items + "</ul>\n</form>\n";
}

// Splits the run's lesson code back into its subject, topic and lesson numbers for the lesson
// page's query; only the base key needs URL-encoding.
std::string lessonCrumbHref(WebRun& run) {
    const CatalogueCode c = run.lesson();
    return "/lesson?b=" + urlEncode(run.base().key()) + "&s=" + std::to_string(code::subject(c)) +
           "&t=" + std::to_string(code::topic(c)) + "&l=" + std::to_string(code::lesson(c));
}

// The test being answered, or answered: where it comes from, the task, the clock, the hint,
// the answer box; after the verdict the verdict and, when it was not passed, the reference
// answer. Neither the answer nor the hint is in the page before it is due.
void testPage(WebRun& run, Reply& reply) {
    Catalogue& catalogue = run.kb().catalogue();
    const TextCodec& codec = run.kb().codec();
    const CatalogueCode test = run.testCode();
    const app::Attempt& attempt = run.attempt();
    reply.page.title = "Тест : " + codec.toUtf8(catalogue.testName(test));
    std::string& body = reply.page.body;
    // The position in the run is shown against TestRun::kTestsPerRun, the fixed number of tests a
    // run holds.
    body += "<p>Тест " + std::to_string(run.testNumber()) + " из " +
            std::to_string(app::TestRun::kTestsPerRun) + "</p>\n";
    body += "<dl class=\"origin\"><dt>Предмет:</dt><dd>" +
            escape(codec.toUtf8(catalogue.subjectName(test))) + "</dd><dt>Тема:</dt><dd>" +
            escape(codec.toUtf8(catalogue.topicName(test))) + "</dd><dt>Урок:</dt><dd>" +
            escape(codec.toUtf8(catalogue.lessonName(test))) + "</dd></dl>\n";
    body += "<h2>ТЕСТИРУЮЩЕЕ ЗАДАНИЕ</h2>\n" + linesHtml(run, attempt.record().task);
    // Every stage other than Answering is a verdict; the timer and the form below both depend on
    // this.
    const bool answering = attempt.stage() == app::Attempt::Stage::Answering;
    // The seconds are always printed, but the data-seconds attribute only while answering with
    // attempt.counting() true, and page.countdown is likewise set only while answering.
    if (attempt.limited()) {
        body += "<p class=\"timer\">Лимит времени на подготовку <strong id=\"seconds\"" +
                std::string(answering && attempt.counting()
                                ? " data-seconds=\"" + std::to_string(attempt.secondsLeft()) + "\""
                                : "") +
                ">" + std::to_string(attempt.secondsLeft()) + "</strong> cek</p>\n";
        reply.page.countdown = answering;
    }
    // The hint lines enter the page only once it has been taken, and then stay on the verdict page
    // as well.
    if (attempt.hintTaken()) {
        body += "<h2>ПОДСКАЗКА</h2>\n" + linesHtml(run, attempt.record().hint);
    }
    if (answering) {
        // The draft typed so far is put back into the textarea, converted back to UTF-8 and
        // escaped.
        body += "<form method=\"post\" action=\"/run\">" + tokenField(run) +
                "\n<label for=\"answer\">" + std::string(kAnswerLabel) +
                "</label>\n<textarea id=\"answer\" name=\"answer\" rows=\"4\" autofocus>" +
                escape(codec.toUtf8(run.draft())) +
                "</textarea>\n<div class=\"actions\">"
                "<button type=\"submit\" name=\"action\" value=\"check\">OK</button>";
        // The hint button drops out once the hint has been taken.
        if (!attempt.hintTaken())
            body +=
                "<button type=\"submit\" name=\"action\" value=\"hint\" class=\"secondary\">"
                "Подсказка</button>";
        body += "</div>\n</form>\n";
        // Returning here keeps the verdict and the reference answer out of the answering page.
        return;
    }
    using Stage = app::Attempt::Stage;
    // Any stage other than Correct is a failure; TimedOut gets its own wording, and both failures
    // show the reference answer.
    if (attempt.stage() == Stage::Correct) {
        body += "<p class=\"verdict good\" role=\"status\">Ваш ответ верен! Тест зачтен</p>\n";
    } else {
        body += std::string("<p class=\"verdict bad\" role=\"status\">") +
                (attempt.stage() == Stage::TimedOut ? "Ваше время истекло! Тест не зачтен"
                                                    : "Ваш ответ не верен! Тест не зачтен") +
                "</p>\n<h2>ПРАВИЛЬНЫЙ ОТВЕТ</h2>\n" + linesHtml(run, attempt.record().answer);
    }
    // This form sends no answer; act's "next" branch calls run.next() whatever the step.
    body += "<form method=\"post\" action=\"/run\">" + tokenField(run) +
            "<div class=\"actions\"><button type=\"submit\" name=\"action\" value=\"next\" "
            "autofocus>Дальше</button></div></form>\n";
}

// The crumbs lead back to the base and to the lesson on every step, and the run's notices are
// appended at the end of every step's body.
void stepPage(WebRun& run, Reply& reply) {
    const TextCodec& codec = run.kb().codec();
    reply.page.crumbs = {
        {run.base().title(), "/base?b=" + urlEncode(run.base().key())},
        {codec.toUtf8(run.kb().catalogue().lessonName(run.lesson())), lessonCrumbHref(run)}};
    std::string& body = reply.page.body;
    switch (run.step()) {
        // Group and Student reuse choiceButtons; its field name is also the action act dispatches
        // on.
        case WebRun::Step::Group:
            reply.page.title = "Рейтинг: выберите группу";
            body += choiceButtons(run, run.groups(), "group", "В журнале пока нет групп.");
            break;
        case WebRun::Step::Student:
            reply.page.title = "Рейтинг: выберите себя в группе";
            body += choiceButtons(run, run.students(), "student", "В этой группе нет студентов.");
            break;
        // The hidden action is "wish" and the pressed button sends hard=yes or hard=no; No carries
        // autofocus, so Enter picks it.
        case WebRun::Step::Wish:
            reply.page.title = "Желаемая оценка";
            body +=
                "<p>Нажмите Yes для тестирования на 5,иначе - No</p>\n"
                "<form method=\"post\" action=\"/run\">" +
                tokenField(run) +
                "<input type=\"hidden\" name=\"action\" value=\"wish\"><div class=\"actions\">"
                "<button type=\"submit\" name=\"hard\" value=\"yes\">Yes</button>"
                "<button type=\"submit\" name=\"hard\" value=\"no\" class=\"secondary\" "
                "autofocus>No</button></div></form>\n";
            break;
        // No form here: the lesson lacks enough tests to go on, and only a link back to the lesson
        // is offered.
        case WebRun::Step::TooFewTests:
            reply.page.title = "Дефицит";
            body +=
                "<p class=\"notice\" role=\"alert\">Отсутствует необходимое количество тестов "
                "по этому уроку</p>\n<p><a href=\"" +
                escape(lessonCrumbHref(run)) + "\">К уроку</a></p>\n";
            break;
        // Both steps share testPage, which tells them apart by the attempt's stage.
        case WebRun::Step::Answering:
        case WebRun::Step::Verdict:
            testPage(run, reply);
            break;
        // rating() chooses the title between a rated run and a self-test; the mark text is escaped
        // like any other text.
        case WebRun::Step::Done: {
            reply.page.title = run.rating() ? "Рейтинг" : "Самотест";
            std::string text = escape(run.markText());
            body += "<p class=\"mark\" role=\"status\">" + text + "</p>\n<p><a href=\"" +
                    escape(lessonCrumbHref(run)) + "\">К уроку</a></p>\n";
            break;
        }
    }
    body += noticesHtml(run.takeNotices());
}

// Both refusals are 400 and come before the run is touched: text that is not valid UTF-8, or
// characters that code page 866 cannot hold.
Reply badText(TextProblem problem) {
    if (problem == TextProblem::InvalidUtf8)
        return refusal(400, "Ответ не принят",
                       "Ответ пришёл в неверной кодировке (не UTF-8). Ничего не изменилось.",
                       {"Вернуться к тесту", kRunPath});
    return refusal(400, "Ответ не принят",
                   "В ответе есть символы, которых база знаний не может хранить (она пишет текст "
                   "в кодовой странице 866). Ничего не изменилось.",
                   {"Вернуться к тесту", kRunPath});
}

}  // namespace

// parseSlot bounds the subject by kSubjectSlots - 1 and the topic and lesson by kSlots - 1; a
// missing, malformed or out-of-range value, or a mode other than "self" or "rating", gives one 400
// without saying which.
Reply RunPages::start(Session& session, const Params& form) {
    const std::string* key = param(form, "b");
    const std::string* mode = param(form, "mode");
    const std::string* s = param(form, "s");
    const std::string* t = param(form, "t");
    const std::string* l = param(form, "l");
    const auto subject = s ? parseSlot(*s, kSubjectSlots - 1) : std::nullopt;
    const auto topic = t ? parseSlot(*t, kSlots - 1) : std::nullopt;
    const auto lesson = l ? parseSlot(*l, kSlots - 1) : std::nullopt;
    if (!key || !mode || (*mode != "self" && *mode != "rating") || !subject || !topic || !lesson)
        return refusal(400, "Неверный запрос",
                       "В запросе нет нужного кода или код вне допустимых пределов.");
    // find returns nullptr for any key that is not offered at this moment.
    ServedBase* base = shelf_.find(*key);
    if (!base) return refusal(404, "Нет такой базы знаний", "Такой базы знаний здесь нет.");
    const CatalogueCode code = code::make(*subject, *topic, *lesson);
    // The reply starts as the redirect and the lambda replaces it only for a blank lesson; with()
    // returning false overrides both.
    Reply reply = redirectToRun();
    // show and act of this session lock the same mutex, so they wait until the new run has
    // replaced the old one.
    std::lock_guard lock(session.mutex);
    // The lambda takes a kb::Directory, so with() hands it a duplicated handle, which is moved
    // into the new WebRun.
    const bool used = base->with([&](kb::Directory dir) {
        auto run = std::make_unique<WebRun>(*base, std::move(dir), code, *mode == "rating", clock_,
                                            random_);
        // A blank lesson name means no lesson in that slot: the new run is dropped and the session
        // keeps the run it had.
        if (isBlankName(run->kb().catalogue().lessonName(code))) {
            reply = refusal(404, "Нет такого урока", "В этой базе знаний нет такого урока.");
            return;
        }
        // The run the session had, if any, ends here without a mark.
        session.run = std::move(run);
    });
    if (!used) return unavailable();
    return reply;
}

// The run is brought up to date by catchUp before stepPage reads its step, both inside with(), so
// neither happens when the base is unavailable.
Reply RunPages::show(Session* session) {
    if (!session) return noRun();
    std::lock_guard lock(session->mutex);
    if (!session->run) return noRun();
    WebRun& run = *session->run;
    Reply reply;
    // This lambda takes no argument, so with() duplicates no directory handle for it.
    const bool used = run.base().with([&] {
        run.catchUp();
        stepPage(run, reply);
    });
    if (!used) return unavailable();
    return reply;
}

Reply RunPages::act(Session* session, const Params& form) {
    // The checks come in a fixed order: session, run, token (409), action (400), typed text (400);
    // only then is the base touched.
    if (!session) return noRun();
    // Held from the token's check to the step it allows: a second form with the same token
    // finds the token renewed.
    std::lock_guard lock(session->mutex);
    if (!session->run) return noRun();
    WebRun& run = *session->run;
    const std::string* token = param(form, "token");
    const std::string* action = param(form, "action");
    if (!token || *token != run.token())
        return refusal(409, "Форма устарела",
                       "Эта форма уже была отправлена или устарела (страница открыта заново или "
                       "через «Назад»). Ничего не изменилось.",
                       {"Вернуться к тестированию", kRunPath});
    if (!action)
        return refusal(400, "Неверный запрос", "В запросе нет действия.",
                       {"Вернуться к тестированию", kRunPath});
    // Typed text is checked before anything changes.
    std::string typed;
    if (*action == "check" || *action == "hint") {
        const std::string* answer = param(form, "answer");
        if (answer) {
            if (const TextProblem problem = checkTypedText(*answer); problem != TextProblem::None)
                return badText(problem);
            typed = *answer;
        }
    }
    Reply reply = redirectToRun();
    // bad() only replaces the reply with a 400; the run itself is left unchanged by the branch
    // that calls it.
    const auto bad = [&] {
        reply = refusal(400, "Неверный запрос", "Такого выбора нет. Ничего не изменилось.",
                        {"Вернуться к тестированию", kRunPath});
    };
    const bool used = run.base().with([&] {
        // Converted inside with(), because the codec belongs to the opened knowledge base.
        const std::string memory = run.kb().codec().fromUtf8(typed);
        const auto slotOf = [&](const char* name) {
            const std::string* text = param(form, name);
            return text ? parseSlot(*text, kSlots - 1) : std::nullopt;
        };
        if (*action == "group") {
            const auto slot = slotOf("group");
            // A slot outside the bounds and a choice the run rejects both end in the same 400.
            if (!slot || !run.chooseGroup(*slot)) bad();
        } else if (*action == "student") {
            const auto slot = slotOf("student");
            if (!slot || !run.chooseStudent(*slot)) bad();
        } else if (*action == "wish") {
            const std::string* hard = param(form, "hard");
            // A wish is accepted only while the run is at the Wish step, and only as exactly "yes"
            // or "no".
            if (!hard || (*hard != "yes" && *hard != "no") || run.step() != WebRun::Step::Wish)
                bad();
            else
                run.wish(*hard == "yes");
        } else if (*action == "hint") {
            // The text typed so far goes along with the hint request.
            run.takeHint(memory);
        } else if (*action == "check") {
            // In any other step a check changes nothing and still gets the redirect, which shows
            // the current step.
            if (run.step() == WebRun::Step::Answering) run.answer(memory);
        } else if (*action == "next") {
            run.next();
        } else {
            bad();
        }
    });
    if (!used) return unavailable();
    return reply;
}

}  // namespace klio::web
