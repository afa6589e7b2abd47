#pragma once
// The program's picture: the About box shows it and the windows carry it as their icon.

#include <QPixmap>

namespace klio::desktop {

QPixmap emblem(int side);

}  // namespace klio::desktop
