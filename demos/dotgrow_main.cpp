// dotgrow: grows a dot pattern on the VGA screen and records it in dotgrow1.dat.
#include <iostream>

#include "demos/dots.h"

int main() {
    using namespace klio;
    auto vga = vga::Vga::fromEnvironment("dotgrow");
    auto random = dots::LinearRandom::seededFromClock();
    switch (dots::runDotgrow(*vga, random)) {
        case dots::RunResult::NoDisplay:
            std::cerr << "dotgrow: cannot open the VGA screen: " << vga->errorText() << '\n';
            return 1;
        case dots::RunResult::FileNotWritten:
            std::cerr << "dotgrow: cannot write " << dots::kDotFile << '\n';
            return 1;
        default:
            return 0;
    }
}
