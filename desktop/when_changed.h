#pragma once
// The desktop edition's question after a save found the lesson or test changed in the store
// since its window read it: Yes overwrites, No keeps the other version, Cancel (and Esc) goes
// back to the window.

#include <QWidget>

#include "app/draft_save.h"
#include "desktop/session.h"

namespace klio::desktop {

app::WhenChanged askWhenChanged(Session& session, bool test, QWidget* owner);

}  // namespace klio::desktop
