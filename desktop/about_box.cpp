#include "desktop/about_box.h"

#include <QAbstractButton>

#include "desktop/emblem.h"
#include "desktop/ids.h"
#include "desktop/resources.h"
#include "gui/buttons.h"

namespace klio::desktop {
namespace {

constexpr int kPictureSide = 128;
// Where the box lies on the screen, in dialog units: it has no owner to lie over.
constexpr int kLeft = 76;
constexpr int kTop = 55;

}  // namespace

AboutBox::AboutBox(QWidget* parent) : Dialog(kAboutBox, parent) {
    setWindowIcon(QIcon(emblem(kPictureSide)));
    if (!parent) move(units().x(kLeft), units().y(kTop));
    if (auto* picture = controlAs<gui::PictureButton>(id::kPicture)) {
        picture->setPicture(emblem(kPictureSide));
        // The picture is no button one can press.
        picture->setFocusPolicy(Qt::NoFocus);
    }
    setText(id::kVersion, QStringLiteral("Версия ") + QStringLiteral(KLIO_VERSION));
    if (auto* ok = button(id::kOk)) ok->setFocus();
}

}  // namespace klio::desktop
