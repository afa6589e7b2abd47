// winlaunch: starts Windows with this program, for when it is run from the command line.
#include "winlaunch/launcher.h"

int main(int /*argc*/, char** argv) {
    using namespace klio::winlaunch;
    return launchWindows(ownProgramPath(argv[0]));
}
