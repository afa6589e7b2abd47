#pragma once
// ChBase: the choice of the knowledge base among the subdirectories of the current one. Row 0
// keeps the current knowledge base, "[..]" goes up one level; Esc changes nothing.

#include <vector>

#include "app/base_choice.h"
#include "desktop/session.h"
#include "gui/dialog.h"

namespace klio::desktop {

class ChBase : public gui::Dialog {
  public:
    ChBase(QWidget* parent, Session& session);

    const std::vector<app::BaseRow>& rows() const { return rows_; }
    void choose();  // the choose button, Enter and a double click

  private:
    Session& session_;
    std::vector<app::BaseRow> rows_;
};

}  // namespace klio::desktop
