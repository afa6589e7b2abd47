#include "app/origin_text.h"

namespace klio::app {

std::string originText(Catalogue& catalogue, const TextCodec& codec, CatalogueCode code,
                       Origin origin) {
    const char* topicLabel = origin == Origin::AlignedTopic ? "Тема   :" : "Тема:";
    std::string text = codec.fromUtf8("Предмет:") + catalogue.subjectName(code) + '\n' +
                       codec.fromUtf8(topicLabel) + catalogue.topicName(code);
    if (origin == Origin::Lesson)
        text += '\n' + codec.fromUtf8("Урок:") + catalogue.lessonName(code);
    return text;
}

}  // namespace klio::app
