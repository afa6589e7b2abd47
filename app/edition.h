#pragma once
// The few rules in which the two editions differ below their windows: the code page they hold
// in memory (and so how an answer is folded), how often their timer ticks, and how their
// authoring windows treat tabs, time limits and the lesson store's "touched" flag.

#include "common/textcodec.h"

namespace klio::app {

enum class Edition { Text, Desktop };

struct EditionRules {
    TextCodec codec;
    // Timer ticks per displayed second of a test's countdown: the text edition's event loop
    // ticks at 18.2 Hz, the desktop edition's window timer once a second.
    int ticksPerSecond;
    // The desktop lesson editor stores a tab as a blank.
    bool lessonTabsToBlanks;
    // The desktop lesson editor marks the lesson store touched when it opens; the text editor
    // only when it saves.
    bool lessonTouchedOnOpen;
    // The text edition builds the register first, the desktop edition the catalogue.
    bool registerFirst;
};

inline EditionRules rulesOf(Edition edition) {
    if (edition == Edition::Text) return {TextCodec::identity(), 18, false, false, true};
    return {TextCodec::ansi(), 1, true, true, false};
}

}  // namespace klio::app
