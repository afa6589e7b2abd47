#pragma once
// The help window: the user's guide in a fixed-pitch, read-only view. The knowledge base's own
// "help.txt" comes first, then the installed guide.

#include <filesystem>
#include <vector>

#include "gui/dialog.h"

namespace klio::desktop {

class HelpWindow : public gui::Dialog {
  public:
    HelpWindow(QWidget* parent, const std::vector<std::filesystem::path>& helpFiles);

    // The guide's text: the first of `helpFiles` that can be read, from code page 866, or a
    // short notice when none can.
    static QString loadGuide(const std::vector<std::filesystem::path>& helpFiles);
};

}  // namespace klio::desktop
