#pragma once
// The style sheet and the countdown script, compiled into the server: no request path reaches
// the file system.

#include <string_view>

namespace klio::web {

struct StaticFile {
    std::string_view path;
    std::string_view contentType;
    std::string_view body;
};

extern const StaticFile kStyleSheet;
extern const StaticFile kCountdownScript;

}  // namespace klio::web
