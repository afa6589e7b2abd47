// dotplay: replays the pattern recorded in dotgrow1.dat, then erases it.
#include <iostream>

#include "demos/dots.h"

int main() {
    using namespace klio;
    auto vga = vga::Vga::fromEnvironment("dotplay");
    if (dots::runDotplay(*vga) == dots::RunResult::NoDisplay) {
        std::cerr << "dotplay: cannot open the VGA screen: " << vga->errorText() << '\n';
        return 1;
    }
    // A missing recording ends the program quietly, as it always has.
    return 0;
}
