#pragma once
// Where a lesson or a test belongs, as the windows over it head it: the subject's, the topic's
// and (for a test) the lesson's names under their labels, one per line.

#include <string>

#include "common/textcodec.h"
#include "kb/catalogue.h"

namespace klio::app {

enum class Origin {
    Topic,         // "Предмет:…" and "Тема:…"
    AlignedTopic,  // "Предмет:…" and "Тема   :…", the labels lined up (the lesson viewer)
    Lesson,        // "Предмет:…", "Тема:…" and "Урок:…"
};

// The names of `code`'s subject, topic and lesson as `origin` asks, line feeds between, in the
// in-memory code page of `codec` (that of the catalogue's names).
std::string originText(Catalogue& catalogue, const TextCodec& codec, CatalogueCode code,
                       Origin origin);

}  // namespace klio::app
