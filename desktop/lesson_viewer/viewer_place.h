#pragma once
// How klio tells a viewer where to open: the number of viewers of the same study open before it,
// in this environment variable. Shared by klio, which starts viewers, and the viewer itself.

namespace klio::viewer {

inline constexpr const char* kPlaceVariable = "KLIO_VIEWER_PLACE";

}  // namespace klio::viewer
