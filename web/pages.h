#pragma once
// The pages, each built from the request's parameters into a status and a page; the server
// only moves them over HTTP. Every text of the knowledge base is escaped on its way in.

#include <map>
#include <string>
#include <vector>

#include "common/notices.h"
#include "web/html.h"

namespace klio::web {

class Shelf;

using Params = std::multimap<std::string, std::string>;

struct Reply {
    int status = 200;
    PageParts page;
    std::string redirect;  // a 303 to this path instead of the page
};

// A page that refuses: the status, a title and one clear sentence, a way on.
Reply refusal(int status, std::string title, std::string text, Crumb onwards = {"На начало", "/"});
// What the data layer reported while the page was built, as the desktop edition words it.
std::string noticesHtml(const std::vector<Notice>& notices);

// The value of `name`, or nullptr when it is absent or given more than once.
const std::string* param(const Params& params, const std::string& name);

// The start page and the way down a knowledge base: subjects, topics, lessons, one lesson.
Reply basesPage(Shelf& shelf);
Reply subjectsPage(Shelf& shelf, const Params& params);
Reply topicsPage(Shelf& shelf, const Params& params);
Reply lessonsPage(Shelf& shelf, const Params& params);
Reply lessonPage(Shelf& shelf, const Params& params);
// The progress report: a group, one of its students, then the part of the base to report on.
Reply reportPage(Shelf& shelf, const Params& params);

}  // namespace klio::web
