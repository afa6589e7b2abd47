// viewer FILE: shows a lesson file that klio wrote for study, until the user closes it or klio
// ends its run (SIGTERM closes the window cleanly).

#include <QApplication>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "desktop/lesson_viewer/viewer_place.h"
#include "desktop/lesson_viewer/viewer_window.h"
#include "gui/fonts.h"
#include "gui/quit_signals.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Использование: viewer ФАЙЛ\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "viewer: " << argv[1] << ": файл не читается\n";
        return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("viewer"));
    klio::gui::installFontSubstitutions();
    klio::gui::QuitOnSignals quitOnSignals;
    klio::viewer::ViewerWindow window(bytes);
    // klio says where this viewer comes among those open; without it the window system places it.
    bool placed = false;
    const int place = qEnvironmentVariableIntValue(klio::viewer::kPlaceVariable, &placed);
    if (placed) window.cascade(place);
    QObject::connect(&window, &QDialog::finished, &app, &QApplication::quit);
    window.show();
    return QApplication::exec();
}
