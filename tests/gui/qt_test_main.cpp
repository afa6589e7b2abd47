// GoogleTest main for the Qt suites: one QApplication on the offscreen platform (unless the
// environment names another), with the dialog fonts' substitutions installed.
#include <gtest/gtest.h>

#include <QApplication>

#include "gui/fonts.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    klio::gui::installFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
